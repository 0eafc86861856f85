/*
 * Reads single pixels, counts colours and writes a PNG, all from one tightly packed RGBA buffer.
 * WritePng opens the file, lets stb push encoded chunks through a callback, and judges success
 * only after the close, since buffered bytes can fail as late as that. On failure it tries to
 * remove the partial file.
 */
#include "platform/render/PixelImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include <stb_image_write.h>

namespace teller {

Color PixelImage::At(int x, int y) const {
    // Row-major, four bytes a pixel: with width 10, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 =
    // 92. x and y must lie within the image.
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

int PixelImage::DistinctColors(int limit) const {
    std::unordered_set<std::uint32_t> seen;
    // Alpha stays out of the key, so pixels that differ only in opacity count as one colour.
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
    // stb's own file writer ignores a short write (a full disk) and reports success: the PNG is
    // encoded through a callback instead, and every write and the close are checked.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error)
            *error = path + ": cannot write the PNG: " + std::strerror(errno);
        return false;
    }
    struct Sink {
        std::FILE* file;
        bool ok = true;
    } sink{file};
    const auto write = [](void* context, void* data, int size) {
        auto& out = *static_cast<Sink*>(context);
        // After one failed chunk the later ones are skipped, as the callback has no way to stop
        // stb.
        out.ok = out.ok && std::fwrite(data, 1, static_cast<std::size_t>(size), out.file) ==
                               static_cast<std::size_t>(size);
    };
    const bool encoded = stbi_write_png_to_func(write, &sink, image.width, image.height, 4,
                                                image.rgba.data(), image.width * 4) != 0;
    // errno is taken before fclose, which may overwrite it.
    int failure = sink.ok ? 0 : errno;
    if (std::fclose(file) != 0 && failure == 0)
        failure = errno;
    if (encoded && sink.ok && failure == 0)
        return true;
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored))  // never a device such as /dev/full
        std::filesystem::remove(path, ignored);           // a cut-off picture is worse than none
    if (error)
        *error = path + ": cannot write the PNG" +
                 (failure ? std::string(": ") + std::strerror(failure) : std::string());
    return false;
}

}  // namespace teller
