#pragma once
// PixelImage: pixels read back from a frame, top row first, RGBA; and writing one as a PNG.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/base/Color.h"

namespace teller {

struct PixelImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, the top row first

    bool empty() const { return rgba.empty(); }
    Color At(int x, int y) const;  // y from the top
    // How many different colours it holds, counting up to `limit`.
    int DistinctColors(int limit = 1 << 20) const;
};

// False (and a reason) when the file cannot be written.
bool WritePng(const std::string& path, const PixelImage& image, std::string* error = nullptr);

}  // namespace teller
