#pragma once
// Texture: an RGBA image that materials, sprites, fonts and the painter draw with.
//
// Pixels are 8-bit RGBA, rows from the bottom up (row 0 is v = 0), as texture coordinates run.
// A picture read from a file may be decoded later than its load (Deferred): its size is known
// from the file's header at once, its pixels are decoded at their first read, on whatever thread
// reads them first, or ahead of that by a background decoder. Nothing ever sees it undecoded.
// Code that writes pixels (a painted card, a font atlas) calls MarkChanged afterwards; the
// renderer uploads again when the version has moved on. A writer that changes small parts often
// (the painter) marks the rectangle it changed instead, and starts a new changed region once per
// frame; a renderer that uploaded at the region's start then sends only that rectangle.
//
//     auto tex = LoadTexture("textures/card.png");          // PNG, JPEG... through stb_image
//     auto dot = Texture::Create(64, 64, Color::White());    // made in code
//     dot->SetPixel(3, 4, {1, 0, 0, 1}); dot->MarkChanged();

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Color.h"
#include "platform/reflect/Asset.h"

namespace teller {

enum class TextureFilter { Linear, Point };

// Texels from (x0, y0) up to but not including (x1, y1).
struct TexelRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    int width() const { return x1 - x0; }
    int height() const { return y1 - y0; }
    // The smallest rectangle holding both; an empty one adds nothing.
    TexelRect United(const TexelRect& other) const;
    bool operator==(const TexelRect&) const = default;
};
enum class TextureWrap { Clamp, Repeat };

class Texture {
public:
    static constexpr std::string_view kAssetKind = "texture";

    // `rgba` holds width * height * 4 bytes, or is empty for transparent black.
    Texture(int width, int height, std::vector<std::uint8_t> rgba = {});
    static std::shared_ptr<Texture> Create(int width, int height, Color fill);
    static std::shared_ptr<Texture> FromPixels(int width, int height,
                                               std::vector<std::uint8_t> rgba);
    // A texture of this size whose pixels `decode` makes (width * height * 4 bytes) when they are
    // first read. A decode that throws leaves it transparent black; Decode rethrows its error.
    using PixelDecode = std::function<std::vector<std::uint8_t>()>;
    static std::shared_ptr<Texture> Deferred(int width, int height, PixelDecode decode);

    Texture(const Texture& other);
    Texture& operator=(const Texture& other);

    // Decodes a deferred texture now if nobody has yet (waiting for a decode under way on
    // another thread), and throws what its decode threw. Does nothing for any other texture.
    void Decode() const;
    bool isDecoded() const { return decoded_.load(std::memory_order_acquire); }
    // Asks the background decoder, if one was given, to take this texture before the others.
    void DecodeSoon() const;
    // Set by whoever queues the decode ahead (the asset loader).
    void SetDecodeSoon(std::function<void()> hurry);

    int width() const { return width_; }
    int height() const { return height_; }
    std::span<const std::uint8_t> pixels() const {
        EnsureDecoded();
        return pixels_;
    }
    // Writable pixels; call MarkChanged when done.
    std::span<std::uint8_t> mutablePixels() {
        EnsureDecoded();
        return pixels_;
    }

    Color GetPixel(int x, int y) const;
    // Reads with bilinear filtering at texture coordinates u, v in [0, 1] (clamped).
    Color Sample(float u, float v) const;
    // Sample() at the centre of every texel of a `width` × `height` grid laid over this texture,
    // each channel rounded to a byte (RGBA, rows from the bottom up): a whole picture resampled
    // at once, the same bytes as reading it texel by texel.
    std::vector<std::uint8_t> SampleGrid(int width, int height) const;
    void SetPixel(int x, int y, Color color);
    void Fill(Color color);
    // Everything changed.
    void MarkChanged();
    // Only `rect` changed (clipped to the texture).
    void MarkChanged(const TexelRect& rect);
    // Later changes start a new region: ChangedSince(the version now) tells only those.
    void StartChangedRegion();
    // What changed after `version`: a rectangle when `version` is at or after the current
    // region's start (empty when nothing did), or nothing when it is older (upload it all).
    std::optional<TexelRect> ChangedSince(std::uint64_t version) const;
    std::uint64_t version() const { return version_; }
    // Takes another texture's size and pixels; the version moves on, so it is uploaded again.
    void ReplaceWith(const Texture& fresh);

    TextureFilter filter = TextureFilter::Linear;
    TextureWrap wrap = TextureWrap::Clamp;
    bool mipmaps = true;

private:
    struct PendingDecode {
        std::mutex mutex;
        PixelDecode decode;
        std::exception_ptr error;
        std::function<void()> hurry;
    };
    void EnsureDecoded() const {
        if (!decoded_.load(std::memory_order_acquire)) [[unlikely]]
            DecodeNow();
    }
    void DecodeNow() const;
    // The picture and its size, version and changed region of `other`, which is decoded.
    void CopyPictureFrom(const Texture& other);
    Color PixelAt(int x, int y) const;

    int width_;
    int height_;
    // Filled at the first read of a deferred texture, under its pending decode's lock.
    mutable std::vector<std::uint8_t> pixels_;
    std::shared_ptr<PendingDecode> pending_;
    mutable std::atomic<bool> decoded_{true};
    std::uint64_t version_ = 1;
    std::uint64_t regionStart_ = 1;  // the version at which `region_` began
    TexelRect region_;               // changed since regionStart_
};

// A reloaded texture file replaces the pixels its holders draw.
inline void ReplaceAsset(Texture& old, const Texture& fresh) {
    old.ReplaceWith(fresh);
}

// Reads an image file. Throws std::runtime_error naming the file when it cannot be read.
// Images are bounded before they are read: files up to kMaxImageFileBytes, and (measured from
// the header, before decoding) at most kMaxImageSide pixels a side. Larger ones throw.
inline constexpr std::size_t kMaxImageFileBytes = std::size_t{64} << 20;
inline constexpr int kMaxImageSide = 4096;

std::shared_ptr<Texture> LoadTexture(const std::string& path);
// Decodes an image file's bytes (PNG, JPEG, ...). Throws std::runtime_error with the reason.
std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes);
// Reads only the image's header and checks it as DecodeImage does (same errors), then leaves the
// decoding to the texture's first read.
std::shared_ptr<Texture> DecodeImageLater(std::vector<std::uint8_t> bytes);

// Textures the engine makes itself, by name: "white", "circle" (a soft disc, for particles),
// "dot" (a hard disc, for dotted lines). Returns null for another name.
std::shared_ptr<Texture> BuiltinTexture(std::string_view name);
// "builtin:<name>" paths name a built-in texture; other paths are files.
std::shared_ptr<Texture> LoadTextureOrBuiltin(const std::string& path);

}  // namespace teller
