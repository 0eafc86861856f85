#pragma once
// Texture: an RGBA image that materials, sprites, fonts and the painter draw with.
//
// Pixels are 8-bit RGBA, rows from the bottom up (row 0 is v = 0), as texture coordinates run.
// Code that writes pixels (a painted card, a font atlas) calls MarkChanged afterwards; the
// renderer uploads again when the version has moved on.
//
//     auto tex = LoadTexture("textures/card.png");          // PNG, JPEG... through stb_image
//     auto dot = Texture::Create(64, 64, Color::White());    // made in code
//     dot->SetPixel(3, 4, {1, 0, 0, 1}); dot->MarkChanged();

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/reflect/Asset.h"

namespace teller {

enum class TextureFilter { Linear, Point };
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    static constexpr std::string_view kAssetKind = "texture";

    // `rgba` holds width * height * 4 bytes, or is empty for transparent black.
    Texture(int width, int height, std::vector<std::uint8_t> rgba = {});
    static std::shared_ptr<Texture> Create(int width, int height, Color fill);
    static std::shared_ptr<Texture> FromPixels(int width, int height,
                                               std::vector<std::uint8_t> rgba);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const std::uint8_t> pixels() const { return pixels_; }
    // Writable pixels; call MarkChanged when done.
    std::span<std::uint8_t> mutablePixels() { return pixels_; }

    Color GetPixel(int x, int y) const;
    // Reads with bilinear filtering at texture coordinates u, v in [0, 1] (clamped).
    Color Sample(float u, float v) const;
    void SetPixel(int x, int y, Color color);
    void Fill(Color color);
    void MarkChanged() { ++version_; }
    std::uint64_t version() const { return version_; }

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = true;

private:
    int width_;
    int height_;
    std::vector<std::uint8_t> pixels_;
    std::uint64_t version_ = 1;
};

// Reads an image file. Throws std::runtime_error naming the file when it cannot be read.
std::shared_ptr<Texture> LoadTexture(const std::string& path);
// Decodes an image file's bytes (PNG, JPEG, ...). Throws std::runtime_error with the reason.
std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes);

// Textures the engine makes itself, by name: "white", "circle" (a soft disc, for particles),
// "dot" (a hard disc, for dotted lines). Returns null for another name.
std::shared_ptr<Texture> BuiltinTexture(std::string_view name);
// "builtin:<name>" paths name a built-in texture; other paths are files.
std::shared_ptr<Texture> LoadTextureOrBuiltin(const std::string& path);

}  // namespace teller
