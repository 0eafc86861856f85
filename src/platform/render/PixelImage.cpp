#include "platform/render/PixelImage.h"

#include <unordered_set>

#include <stb_image_write.h>

namespace teller {

Color PixelImage::At(int x, int y) const {
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

int PixelImage::DistinctColors(int limit) const {
    std::unordered_set<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        seen.insert(static_cast<std::uint32_t>(rgba[i]) |
                    static_cast<std::uint32_t>(rgba[i + 1]) << 8 |
                    static_cast<std::uint32_t>(rgba[i + 2]) << 16);
        if (static_cast<int>(seen.size()) >= limit)
            break;
    }
    return static_cast<int>(seen.size());
}

bool WritePng(const std::string& path, const PixelImage& image, std::string* error) {
    if (image.empty()) {
        if (error)
            *error = "there is no image to write";
        return false;
    }
    if (!stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4)) {
        if (error)
            *error = path + ": cannot write the PNG";
        return false;
    }
    return true;
}

}  // namespace teller
