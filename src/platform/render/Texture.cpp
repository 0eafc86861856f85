/*
 * Keeps RGBA pictures in memory: makes them from code, files or built-in names, reads and
 * resamples them, and tracks which texels changed. Pixel access first goes through EnsureDecoded,
 * which calls DecodeNow for a deferred texture; a mutex and the `decoded_` flag let one thread
 * decode while others wait. File bytes pass through CheckedImageSize before DecodeCheckedImage,
 * which runs either at once or in the function given to Texture::Deferred. `version_`,
 * `regionStart_` and `region_` work together, so a renderer can ask ChangedSince what to upload.
 */
#include "platform/render/Texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stb_image.h>

namespace teller {

namespace {

// Rounds to nearest after clamping: 0.5 becomes 127.5 and then 128.
std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// A disc of radius 1 in a square texture; `softness` is the width of the fading rim, 0..1.
std::shared_ptr<Texture> Disc(int size, float softness) {
    auto tex = std::make_shared<Texture>(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = (x + 0.5f) / size * 2 - 1;
            const float dy = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Pulls the rim one texel inside the border, to 0.96875 at size 64. With softness 0.6
            // the alpha is full up to r = 0.36875 and gone at 0.96875.
            const float edge = 1.0f - 2.0f / size;
            float a = softness > 0 ? (edge - r) / softness : (r <= edge ? 1.0f : 0.0f);
            a = std::clamp(a, 0.0f, 1.0f);
            // Smoothstep eases both ends of the fade: 0.25 becomes about 0.156. Colour stays white
            // even where alpha is 0, so filtering brings in no dark rim.
            tex->SetPixel(x, y, {1, 1, 1, a * a * (3 - 2 * a)});
        }
    }
    return tex;
}

// Each byte's value worked out once: the same quotients, without four divisions a read.
const std::array<float, 256>& FloatOfByte() {
    // A function-local static is initialised once, even when several threads come here first.
    static const std::array<float, 256> kOfByte = [] {
        std::array<float, 256> values{};
        for (int i = 0; i < 256; ++i)
            values[static_cast<std::size_t>(i)] = static_cast<float>(i) / 255.0f;
        return values;
    }();
    return kOfByte;
}

// floor() without the library call.
int FloorToInt(float f) {
    // The cast truncates towards zero, so negative fractions need one less: -0.5 casts to 0 and
    // becomes -1, while -1.0 stays -1.
    return static_cast<int>(f) - (f < static_cast<float>(static_cast<int>(f)) ? 1 : 0);
}

// As ToByte, rounding half away from zero as std::lround does, without the library call.
std::uint8_t RoundToByte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(scaled - static_cast<float>(whole) >= 0.5f ? whole + 1
                                                                                : whole);
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a texture needs a positive size");
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (pixels_.empty())
        pixels_.assign(bytes, 0);
    if (pixels_.size() != bytes)
        throw std::invalid_argument("texture pixels do not match its size");
}

std::shared_ptr<Texture> Texture::Deferred(int width, int height, PixelDecode decode) {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a texture needs a positive size");
    // Made with one pixel, so that nothing of its full size is allocated before the decode.
    auto tex = std::make_shared<Texture>(1, 1);
    tex->width_ = width;
    tex->height_ = height;
    tex->pixels_.clear();
    tex->pending_ = std::make_shared<PendingDecode>();
    tex->pending_->decode = std::move(decode);
    // From here on the first EnsureDecoded goes to DecodeNow, which needs `pending_` already in
    // place.
    tex->decoded_.store(false, std::memory_order_release);
    return tex;
}

// The copy gets real pixels and no pending decode; if the source's decode failed, the copy is
// plain transparent black and its Decode throws nothing.
Texture::Texture(const Texture& other)
    : filter(other.filter), wrap(other.wrap), mipmaps(other.mipmaps) {
    other.EnsureDecoded();
    CopyPictureFrom(other);
}

Texture& Texture::operator=(const Texture& other) {
    if (this == &other)
        return *this;
    // Finished before this texture's own lock is taken, so the two mutexes are not held together.
    other.EnsureDecoded();
    // A background decode of this texture may be under way: it is either done before the copy or
    // finds the texture decoded and leaves it.
    std::unique_lock<std::mutex> lock;
    if (pending_) {
        lock = std::unique_lock(pending_->mutex);
        pending_->decode = nullptr;
        pending_->error = nullptr;
    }
    CopyPictureFrom(other);
    filter = other.filter;
    wrap = other.wrap;
    mipmaps = other.mipmaps;
    // Set while the lock is still held, so a thread waiting in DecodeNow then finds the texture
    // decoded and returns.
    decoded_.store(true, std::memory_order_release);
    return *this;
}

void Texture::CopyPictureFrom(const Texture& other) {
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    version_ = other.version_;
    regionStart_ = other.regionStart_;
    region_ = other.region_;
}

void Texture::DecodeNow() const {
    if (!pending_)
        return;
    std::lock_guard lock(pending_->mutex);
    // Another thread may have decoded while this one waited for the lock. Relaxed order is enough
    // because the mutex already orders the two.
    if (decoded_.load(std::memory_order_relaxed))
        return;
    const std::size_t bytes =
        static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 4;
    try {
        std::vector<std::uint8_t> decoded = pending_->decode();
        if (decoded.size() != bytes)
            throw std::runtime_error("the decoded picture does not match its size");
        pixels_ = std::move(decoded);
    } catch (...) {
        // The error is kept for Decode instead of thrown here, so ordinary reads go on with zeroed
        // pixels of the right size. A wrong-sized result lands here too.
        pending_->error = std::current_exception();
        pixels_.assign(bytes, 0);
    }
    pending_->decode = nullptr;  // lets the file's bytes go
    // Published after the pixels are in place; pairs with the acquire load in EnsureDecoded, which
    // reads the flag without the lock.
    decoded_.store(true, std::memory_order_release);
}

void Texture::Decode() const {
    EnsureDecoded();
    if (!pending_)
        return;
    std::exception_ptr error;
    {
        // A replacement on another thread may clear it meanwhile.
        std::lock_guard lock(pending_->mutex);
        error = pending_->error;
    }
    if (error)
        std::rethrow_exception(error);
}

void Texture::DecodeSoon() const {
    if (!isDecoded() && pending_ && pending_->hurry)
        pending_->hurry();
}

void Texture::SetDecodeSoon(std::function<void()> hurry) {
    if (pending_)
        pending_->hurry = std::move(hurry);
}

std::shared_ptr<Texture> Texture::Create(int width, int height, Color fill) {
    auto tex = std::make_shared<Texture>(width, height);
    tex->Fill(fill);
    return tex;
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height,
                                             std::vector<std::uint8_t> rgba) {
    return std::make_shared<Texture>(width, height, std::move(rgba));
}

Color Texture::GetPixel(int x, int y) const {
    EnsureDecoded();
    return PixelAt(x, y);
}

// Needs decoded pixels: the callers run EnsureDecoded once, however many texels they read.
// Coordinates outside take the nearest edge texel.
Color Texture::PixelAt(int x, int y) const {
    const std::array<float, 256>& kOfByte = FloatOfByte();
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    return {kOfByte[p[0]], kOfByte[p[1]], kOfByte[p[2]], kOfByte[p[3]]};
}

Color Texture::Sample(float u, float v) const {
    EnsureDecoded();
    // Texel centres lie at half positions. With width 4, u = 0.5 gives 1.5, halfway between texels
    // 1 and 2; u = 0 gives -0.5, where both neighbours clamp to texel 0.
    const float fx = std::clamp(u, 0.0f, 1.0f) * width_ - 0.5f;
    const float fy = std::clamp(v, 0.0f, 1.0f) * height_ - 0.5f;
    const int x0 = FloorToInt(fx);
    const int y0 = FloorToInt(fy);
    const float tx = fx - x0;
    const float ty = fy - y0;
    auto mix = [](Color a, Color b, float t) {
        return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                     a.a + (b.a - a.a) * t};
    };
    return mix(mix(PixelAt(x0, y0), PixelAt(x0 + 1, y0), tx),
               mix(PixelAt(x0, y0 + 1), PixelAt(x0 + 1, y0 + 1), tx), ty);
}

std::vector<std::uint8_t> Texture::SampleGrid(int width, int height) const {
    if (width <= 0 || height <= 0)
        throw std::invalid_argument("a sample grid needs a positive size");
    EnsureDecoded();
    // Where each column (row) of the grid reads: the two texels, clamped as GetPixel clamps
    // them, and the weight between them, worked out as Sample works them out.
    struct Taps {
        std::size_t first, second;
        float t;
    };
    // Taps are worked out per column and per row rather than per texel. Two columns over four
    // texels read 0 and 1, then 2 and 3, each at weight 0.5.
    const auto tapsOf = [](int count, int size) {
        std::vector<Taps> taps(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const float u = (static_cast<float>(i) + 0.5f) / count;
            const float f = std::clamp(u, 0.0f, 1.0f) * size - 0.5f;
            const int i0 = FloorToInt(f);
            // The weight uses the unclamped index; past an edge both taps are the same texel, so
            // it has no effect there.
            taps[static_cast<std::size_t>(i)] = {
                static_cast<std::size_t>(std::clamp(i0, 0, size - 1)),
                static_cast<std::size_t>(std::clamp(i0 + 1, 0, size - 1)), f - i0};
        }
        return taps;
    };
    const std::vector<Taps> columns = tapsOf(width, width_);
    const std::vector<Taps> rows = tapsOf(height, height_);
    const std::array<float, 256>& ofByte = FloatOfByte();
    const auto mix = [](float a, float b, float t) { return a + (b - a) * t; };
    std::vector<std::uint8_t> out(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* o = out.data();
    for (const Taps& row : rows) {
        const std::uint8_t* low = &pixels_[row.first * width_ * 4];
        const std::uint8_t* high = &pixels_[row.second * width_ * 4];
        for (const Taps& column : columns) {
            const std::uint8_t* a = low + column.first * 4;
            const std::uint8_t* b = low + column.second * 4;
            const std::uint8_t* c = high + column.first * 4;
            const std::uint8_t* d = high + column.second * 4;
            for (int ch = 0; ch < 4; ++ch)
                *o++ = RoundToByte(mix(mix(ofByte[a[ch]], ofByte[b[ch]], column.t),
                                       mix(ofByte[c[ch]], ofByte[d[ch]], column.t), row.t));
        }
    }
    return out;
}

TexelRect TexelRect::United(const TexelRect& other) const {
    // Empty rectangles are sorted out first, because taking minimums with a default one at 0, 0
    // would stretch the result to the origin.
    if (other.empty())
        return *this;
    if (empty())
        return other;
    return {std::min(x0, other.x0), std::min(y0, other.y0), std::max(x1, other.x1),
            std::max(y1, other.y1)};
}

void Texture::MarkChanged() {
    ++version_;
    region_ = {0, 0, width_, height_};
}

void Texture::MarkChanged(const TexelRect& rect) {
    const TexelRect clipped{std::max(rect.x0, 0), std::max(rect.y0, 0), std::min(rect.x1, width_),
                            std::min(rect.y1, height_)};
    // A change wholly outside leaves the version alone, so it causes no upload.
    if (clipped.empty())
        return;
    ++version_;
    region_ = region_.United(clipped);
}

void Texture::StartChangedRegion() {
    regionStart_ = version_;
    region_ = {};
}

std::optional<TexelRect> Texture::ChangedSince(std::uint64_t version) const {
    // A version before the region's start or ahead of the current one cannot be answered with a
    // rectangle. With a region started at 5 and changes 6 and 7, a caller at 6 gets both changes
    // joined, since single steps are not kept.
    if (version < regionStart_ || version > version_)
        return std::nullopt;
    if (version == version_)
        return TexelRect{};
    return region_;
}

void Texture::SetPixel(int x, int y, Color color) {
    // Writes outside are dropped, unlike GetPixel's clamping. The version is left to the caller,
    // so a loop of writes can end in one MarkChanged.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    EnsureDecoded();
    std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

void Texture::Fill(Color color) {
    // A deferred texture has no pixel storage until it is decoded, so the loop below would have
    // nothing to fill.
    EnsureDecoded();
    const std::uint8_t px[4] = {ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a)};
    for (std::size_t i = 0; i < pixels_.size(); i += 4)
        std::copy(px, px + 4, &pixels_[i]);
    MarkChanged();
}

namespace {

struct ImageSize {
    int width = 0, height = 0;
};

// The size from the header alone, bounded: a small file may decode to gigabytes.
ImageSize CheckedImageSize(std::span<const std::uint8_t> bytes) {
    if (bytes.size() > kMaxImageFileBytes)
        throw std::runtime_error("the image file is larger than " +
                                 std::to_string(kMaxImageFileBytes >> 20) + " MB");
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels))
        throw std::runtime_error(std::string("cannot decode the image (") + stbi_failure_reason() +
                                 ")");
    if (w > kMaxImageSide || h > kMaxImageSide)
        throw std::runtime_error(
            fmt::format("the image is {} x {} pixels; at most {} x {} are read", w, h,
                        kMaxImageSide, kMaxImageSide));
    return {w, h};
}

// RGBA rows, the bottom one first; `size` from CheckedImageSize.
std::vector<std::uint8_t> DecodeCheckedImage(std::span<const std::uint8_t> bytes, ImageSize size) {
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds; `channels` still reports the file's own
    // count.
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data)
        throw std::runtime_error(std::string("cannot decode the image (") + stbi_failure_reason() +
                                 ")");
    if (w != size.width || h != size.height) {
        stbi_image_free(data);
        throw std::runtime_error("cannot decode the image (its size differs from its header's)");
    }
    // Files store the top row first; textures keep the bottom row first.
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(h));
    // With h = 3, row 0 of the result comes from file row 2.
    for (int y = 0; y < h; ++y)
        std::copy(data + row * (h - 1 - y), data + row * (h - y), pixels.begin() + row * y);
    stbi_image_free(data);
    return pixels;
}

}  // namespace

std::shared_ptr<Texture> DecodeImage(std::span<const std::uint8_t> bytes) {
    const ImageSize size = CheckedImageSize(bytes);
    return Texture::FromPixels(size.width, size.height, DecodeCheckedImage(bytes, size));
}

std::shared_ptr<Texture> DecodeImageLater(std::vector<std::uint8_t> bytes) {
    const ImageSize size = CheckedImageSize(bytes);
    // A bad header has thrown by now; a damaged body shows up later, through Decode. The function
    // owns the file's bytes until DecodeNow drops it.
    return Texture::Deferred(size.width, size.height, [bytes = std::move(bytes), size] {
        return DecodeCheckedImage(bytes, size);
    });
}

std::shared_ptr<Texture> LoadTexture(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open the image");
    std::error_code ec;
    // On failure file_size returns the largest value and sets `ec`, so `!ec` keeps an unknown size
    // from being refused; DecodeImage measures the bytes afterwards.
    if (std::filesystem::file_size(path, ec) > kMaxImageFileBytes && !ec)
        throw std::runtime_error(path + ": the image file is larger than " +
                                 std::to_string(kMaxImageFileBytes >> 20) + " MB");
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    try {
        return DecodeImage(bytes);
    } catch (const std::runtime_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
}

// Each call makes a new texture, so a caller that paints on one changes no other.
std::shared_ptr<Texture> BuiltinTexture(std::string_view name) {
    if (name == "white")
        return Texture::Create(4, 4, Color::White());
    if (name == "circle")
        return Disc(64, 0.6f);
    if (name == "dot")
        return Disc(64, 0.06f);
    return nullptr;
}

std::shared_ptr<Texture> LoadTextureOrBuiltin(const std::string& path) {
    constexpr std::string_view kPrefix = "builtin:";
    if (path.starts_with(kPrefix)) {
        auto tex = BuiltinTexture(std::string_view(path).substr(kPrefix.size()));
        if (!tex)
            throw std::runtime_error(path + ": there is no such built-in texture");
        return tex;
    }
    return LoadTexture(path);
}

void Texture::ReplaceWith(const Texture& fresh) {
    // Worked out before the assignment copies fresh's version over this one. At version 7 with a
    // fresh picture at 1 the result is 8, so the number does not run backwards.
    const std::uint64_t next = std::max(version_, fresh.version_) + 1;
    *this = fresh;
    // Starting the region here makes ChangedSince return nothing for earlier versions, so the
    // whole picture, perhaps of a new size, is uploaded.
    version_ = regionStart_ = next;
    region_ = {};
}

}  // namespace teller
