/*
 * Bakes glyphs of a TrueType font into a distance-field atlas, caches the result on disk and lays
 * out text as quads that point into that atlas. A Font starts either from a matching cache file or
 * by baking printable ASCII; GetGlyph adds other characters on first use, and KeepNewGlyphs writes
 * them out. LayoutText drives GetGlyph, so measuring or laying out text can change the atlas or
 * replace it with a taller one. Atlas, glyph table, placements and shelf position describe one
 * state and are saved and restored together. The cache folder and warning callback are
 * process-wide and guarded by a mutex.
 */
#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>

#include <fmt/format.h>
#include <stb_truetype.h>

#include "platform/base/CacheFile.h"
#include "platform/base/SourcePaths.h"

namespace teller {

namespace {

constexpr int kAtlasWidth = 1024;
constexpr int kFirstAtlasHeight = 512;
constexpr int kPadding = 6;  // distance-field reach around each glyph, in atlas pixels
constexpr int kRim = 2;      // of which the glyph's quad keeps this much
// The tallest atlas a cache file may claim; ReadCache checks it before allocating the texture.
constexpr int kMaxAtlasHeight = 16384;
constexpr std::string_view kCacheKind = "GLYF";

struct GlyphCacheSettings {
    std::mutex mutex;
    std::optional<std::filesystem::path> folder;
    std::function<void(const std::string&)> warn;
};

GlyphCacheSettings& CacheSettings() {
    // Built on first use, so it exists even for a Font created during static initialization
    // elsewhere.
    static GlyphCacheSettings settings;
    return settings;
}

}  // namespace

void SetGlyphCacheFolder(std::optional<std::filesystem::path> folder,
                         std::function<void(const std::string&)> warn) {
    // The folder matters only to fonts constructed afterwards, since each Font fixes its cache
    // path in its constructor. The callback is looked up again when a later write fails.
    GlyphCacheSettings& settings = CacheSettings();
    std::lock_guard lock(settings.mutex);
    settings.folder = std::move(folder);
    settings.warn = std::move(warn);
}

struct Font::Face {
    // `info` keeps pointers into these bytes, so they must stay unchanged and in place as long as
    // the face is used.
    std::vector<std::uint8_t> data;
    stbtt_fontinfo info{};
};

Font::Font(std::vector<std::uint8_t> ttf, float bakeSize, std::string name)
    : name_(std::move(name)), face_(std::make_unique<Face>()), bakeSize_(bakeSize) {
    // The bytes move to their final home before stbtt_InitFont, which records their address. Empty
    // input gets offset -1 and is reported like any other file that is not a font.
    face_->data = std::move(ttf);
    const int offset =
        face_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(face_->data.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&face_->info, face_->data.data(), offset))
        throw std::runtime_error(name_ + ": not a TrueType font");
    // Converts font units to pixels at the bake size: with 2048 units per em and a bake size of
    // 32, the scale is 1/64 and an advance of 1024 units becomes 16 pixels. Descent is normally
    // negative, as it lies below the baseline.
    scale_ = stbtt_ScaleForMappingEmToPixels(&face_->info, bakeSize_);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&face_->info, &ascent, &descent, &gap);
    ascent_ = ascent * scale_;
    descent_ = descent * scale_;
    lineGap_ = gap * scale_;
    atlas_ = std::make_shared<Texture>(kAtlasWidth, kFirstAtlasHeight);
    atlas_->mipmaps = false;

    std::optional<std::filesystem::path> folder;
    std::function<void(const std::string&)> warn;
    {
        // Copies the settings and lets go of the lock, so that file access and the callback run
        // without it. A callback that called SetGlyphCacheFolder under this lock would deadlock.
        GlyphCacheSettings& settings = CacheSettings();
        std::lock_guard lock(settings.mutex);
        folder = settings.folder;
        warn = settings.warn;
    }
    const std::filesystem::path file = folder ? CacheFile(*folder) : std::filesystem::path();
    if (folder) {
        cacheFile_ = file;
        try {
            // ReadCache changes the members only once the whole file has been accepted, so after a
            // throw or a false the bake below starts from the untouched empty atlas.
            fromCache_ = ReadCache(file);
        } catch (const std::runtime_error& e) {
            if (warn)
                warn(e.what());
        }
    }
    if (fromCache_) {
        // Counts what the file already holds, so KeepNewGlyphs writes again only after further
        // glyphs are baked.
        cachedGlyphs_ = glyphs_.size();
        return;
    }
    // Printable ASCII up front, kept for the next run; anything else when it is first drawn.
    for (char32_t c = 32; c < 127; ++c)
        GetGlyph(c);
    KeepNewGlyphs();
}

void Font::KeepNewGlyphs() {
    // An empty path means no cache folder was set when the font was constructed.
    if (cacheFile_.empty() || glyphs_.size() == cachedGlyphs_)
        return;
    // Recorded before the write, so a failing disk is not tried again until another glyph has been
    // added. A failure only warns, because the glyphs in memory are still usable.
    cachedGlyphs_ = glyphs_.size();
    try {
        WriteCache(cacheFile_);
    } catch (const std::runtime_error& e) {
        std::function<void(const std::string&)> warn;
        {
            GlyphCacheSettings& settings = CacheSettings();
            std::lock_guard lock(settings.mutex);
            warn = settings.warn;
        }
        if (warn)
            warn(e.what());
    }
}

std::filesystem::path Font::CacheFile(const std::filesystem::path& folder) const {
    // Only the last part of the path is used: "fonts/Sans.ttf" at size 32 gives
    // "Sans.ttf-32px.glyphs". The file name need not identify the font fully, since CacheKey
    // covers its bytes.
    const std::string base =
        name_.empty() ? std::string("font") : std::filesystem::path(name_).filename().string();
    return folder / fmt::format("{}-{:g}px.glyphs", base, bakeSize_);
}

std::uint64_t Font::CacheKey() const {
    // Everything the bake depends on; the text names the bake's own version.
    CacheHash key;
    // The 128 edge value and the 128/padding slope are literals in GetGlyph, so they reach the key
    // only through this text. Changing them, or the order of fields in WriteCache, calls for a new
    // text; otherwise files from the earlier bake would still match.
    key.Add("sdf glyphs 1: printable ascii, onedge 128, scale 128/padding")
        .Add(std::span<const std::uint8_t>(face_->data))
        .Add(bakeSize_)
        .Add(kPadding)
        .Add(kRim)
        .Add(kAtlasWidth)
        .Add(kFirstAtlasHeight);
    return key.value();
}

bool Font::ReadCache(const std::filesystem::path& file) {
    std::vector<std::uint8_t> payload;
    // A status other than a hit, unreadable or corrupt returns false quietly and leads to a normal
    // bake; the two bad ones throw, so that the constructor can warn.
    const CacheRead read = ReadCacheFile(file, kCacheKind, CacheKey(), payload);
    if (read.status == CacheStatus::Unreadable || read.status == CacheStatus::Corrupt)
        throw std::runtime_error("glyph cache " + read.problem + "; the glyphs are baked again");
    if (read.status != CacheStatus::Hit)
        return false;
    const auto damaged = [&file] {
        return std::runtime_error("glyph cache " + file.string() +
                                  ": its glyphs do not fit its atlas; the glyphs are baked again");
    };
    CacheReader in(payload);
    std::int32_t height = 0, shelfX = 0, shelfY = 0, shelfHeight = 0;
    std::uint32_t count = 0;
    // The order and widths of these reads must mirror WriteCache: the header, twelve values per
    // glyph, then the alpha rows.
    in.Get(height);
    in.Get(shelfX);
    in.Get(shelfY);
    in.Get(shelfHeight);
    in.Get(count);
    if (!in.ok() || height < kFirstAtlasHeight || height > kMaxAtlasHeight || shelfX < 1 ||
        shelfX > kAtlasWidth || shelfY < 1 || shelfHeight < 0 || shelfY + shelfHeight > height ||
        count > 4096)
        throw damaged();
    std::unordered_map<char32_t, Glyph> glyphs;
    std::unordered_map<char32_t, Placed> placed;
    // Both the quad and the full distance field must lie within the atlas. The pixel loop further
    // down indexes by the placed rectangle without checking again.
    const auto inside = [height](int x, int y, int w, int h) {
        return x >= 0 && y >= 0 && w >= 0 && h >= 0 && x + w <= kAtlasWidth && y + h <= height;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t c = 0;
        Glyph g;
        Placed p;
        in.Get(c);
        in.Get(g.offset.x);
        in.Get(g.offset.y);
        in.Get(g.size.x);
        in.Get(g.size.y);
        in.Get(g.advance);
        in.Get(g.atlasX);
        in.Get(g.atlasY);
        in.Get(p.x);
        in.Get(p.y);
        in.Get(p.w);
        in.Get(p.h);
        // Written as !(size >= 0) so that NaN is refused too, which size < 0 would let through.
        if (!in.ok() || !std::isfinite(g.offset.x) || !std::isfinite(g.offset.y) ||
            !std::isfinite(g.advance) || !(g.size.x >= 0) || !(g.size.y >= 0) ||
            !inside(g.atlasX, g.atlasY, static_cast<int>(g.size.x), static_cast<int>(g.size.y)) ||
            !inside(p.x, p.y, p.w, p.h))
            throw damaged();
        glyphs[static_cast<char32_t>(c)] = g;
        if (p.w > 0 && p.h > 0)
            placed[static_cast<char32_t>(c)] = p;
    }
    // Only rows up to the top of the current shelf, plus one, are stored. With height 512, shelfY
    // 101 and shelfHeight 40 that is 142 rows, or 145408 bytes instead of 524288. WriteCache must
    // use the same formula.
    const std::size_t rows = static_cast<std::size_t>(std::min(height, shelfY + shelfHeight + 1));
    const auto alpha = in.Take(rows * kAtlasWidth);
    // Leftover bytes count as damage too, since they mean that the counts and the pixel data
    // disagree.
    if (!in.ok() || !in.atEnd())
        throw damaged();

    auto atlas = std::make_shared<Texture>(kAtlasWidth, height);
    atlas->mipmaps = false;
    auto pixels = atlas->mutablePixels();
    for (std::size_t i = 0; i < alpha.size(); ++i)
        pixels[i * 4 + 3] = alpha[i];
    // Colour is not stored: GetGlyph writes white over each glyph's full rectangle, so the
    // placements are enough to restore it.
    for (const auto& [c, p] : placed)
        for (int y = p.y; y < p.y + p.h; ++y)
            for (int x = p.x; x < p.x + p.w; ++x) {
                std::uint8_t* px = &pixels[(static_cast<std::size_t>(y) * kAtlasWidth +
                                            static_cast<std::size_t>(x)) *
                                           4];
                px[0] = px[1] = px[2] = 255;
            }
    atlas->MarkChanged();
    // Nothing before this point touches the font, so a damaged file cannot leave it half loaded.
    atlas_ = std::move(atlas);
    glyphs_ = std::move(glyphs);
    placed_ = std::move(placed);
    shelfX_ = shelfX;
    shelfY_ = shelfY;
    shelfHeight_ = shelfHeight;
    return true;
}

void Font::WriteCache(const std::filesystem::path& file) const {
    CacheWriter out;
    out.Put(static_cast<std::int32_t>(atlas_->height()));
    out.Put(static_cast<std::int32_t>(shelfX_));
    out.Put(static_cast<std::int32_t>(shelfY_));
    out.Put(static_cast<std::int32_t>(shelfHeight_));
    out.Put(static_cast<std::uint32_t>(glyphs_.size()));
    for (const auto& [c, g] : glyphs_) {
        out.Put(static_cast<std::uint32_t>(c));
        out.Put(g.offset.x);
        out.Put(g.offset.y);
        out.Put(g.size.x);
        out.Put(g.size.y);
        out.Put(g.advance);
        out.Put(static_cast<std::int32_t>(g.atlasX));
        out.Put(static_cast<std::int32_t>(g.atlasY));
        // The distance field this glyph wrote, if any (a space writes none).
        const auto written = placed_.find(c);
        // A character without its own distance field, such as a space or one that borrowed the
        // question mark's glyph, is stored with an empty rectangle, which ReadCache leaves out of
        // the placements.
        const Placed p = written != placed_.end() ? written->second : Placed{};
        out.Put(static_cast<std::int32_t>(p.x));
        out.Put(static_cast<std::int32_t>(p.y));
        out.Put(static_cast<std::int32_t>(p.w));
        out.Put(static_cast<std::int32_t>(p.h));
    }
    const std::size_t rows =
        static_cast<std::size_t>(std::min(atlas_->height(), shelfY_ + shelfHeight_ + 1));
    std::vector<std::uint8_t> alpha(rows * kAtlasWidth);
    const auto pixels = atlas_->pixels();
    for (std::size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = pixels[i * 4 + 3];
    out.Put(alpha);
    if (const std::string error = WriteCacheFile(file, kCacheKind, CacheKey(), out.bytes);
        !error.empty())
        throw std::runtime_error("glyph cache " + error);
}

// Defined here, where Face is a complete type, so that the pointer owning it can delete it.
Font::~Font() = default;

void Font::Grow() {
    // Twice as tall; the glyphs already baked keep their pixels and places.
    auto bigger = std::make_shared<Texture>(atlas_->width(), atlas_->height() * 2);
    bigger->mipmaps = false;
    std::copy(atlas_->pixels().begin(), atlas_->pixels().end(), bigger->mutablePixels().begin());
    atlas_ = std::move(bigger);
}

const Glyph& Font::GetGlyph(char32_t c) {
    // References handed out stay valid as more glyphs are added, because unordered_map does not
    // move its elements when it rehashes.
    if (auto it = glyphs_.find(c); it != glyphs_.end())
        return it->second;
    int index = stbtt_FindGlyphIndex(&face_->info, static_cast<int>(c));
    // Index 0 means that the font lacks the character. It then gets a copy of the question mark's
    // glyph under its own key, so the next lookup is direct. Excluding '?' itself ends the
    // recursion: a font without one bakes its glyph 0 instead.
    if (index == 0 && c != U'?')
        return glyphs_[c] = GetGlyph(U'?');

    Glyph glyph;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face_->info, index, &advance, &bearing);
    glyph.advance = advance * scale_;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    // The outline sits at 128 and the value changes by 128/6, about 21.3, per pixel, so it reaches
    // 0 six pixels outside, just where the padding ends. A glyph with no outline returns null and
    // keeps only its advance.
    unsigned char* sdf = stbtt_GetGlyphSDF(&face_->info, scale_, index, kPadding, 128,
                                           128.0f / kPadding, &w, &h, &xoff, &yoff);
    if (sdf) {
        // Glyphs fill shelves from left to right with a one-pixel gap. At shelfX_ 1000 a glyph 30
        // wide would need 1031 of 1024 columns, so a new shelf starts above the tallest glyph of
        // the current one.
        if (shelfX_ + w + 1 > atlas_->width()) {
            shelfX_ = 1;
            shelfY_ += shelfHeight_ + 1;
            shelfHeight_ = 0;
        }
        while (shelfY_ + h + 1 > atlas_->height())
            Grow();
        // The quad keeps a thin rim of the distance field around the ink, enough for the
        // smoothed edge, so that its bounds are close to the letter's own.
        const int trim = std::max(0, std::min({kPadding - kRim, (w - 1) / 2, (h - 1) / 2}));
        // The trim is normally kPadding - kRim = 4 pixels a side, so a field 40 wide gives a quad
        // 32 wide. For tiny bitmaps the (w - 1) / 2 limit leaves at least one pixel.
        glyph.atlasX = shelfX_ + trim;
        glyph.atlasY = shelfY_ + trim;
        // yoff runs downwards from the baseline to the bitmap's top, while offsets here run
        // upwards to the quad's bottom. With yoff -30, h 36 and trim 4 the bottom lies at 30 - 36
        // + 4 = -2, two pixels below the baseline.
        glyph.offset = {static_cast<float>(xoff + trim), static_cast<float>(-yoff - h + trim)};
        glyph.size = {static_cast<float>(w - 2 * trim), static_cast<float>(h - 2 * trim)};
        // Fetched only after the loop above, because Grow replaces the texture and would leave an
        // earlier view pointing at the old one.
        auto pixels = atlas_->mutablePixels();
        for (int row = 0; row < h; ++row) {
            // The bitmap runs top-down; the atlas bottom-up.
            const int y = shelfY_ + h - 1 - row;
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * atlas_->width() +
                                           static_cast<std::size_t>(shelfX_ + x)) *
                                          4];
                p[0] = p[1] = p[2] = 255;
                p[3] = sdf[row * w + x];
            }
        }
        stbtt_FreeSDF(sdf, nullptr);
        // Records the untrimmed rectangle, unlike the glyph's own atlas position, as ReadCache has
        // to whiten all the pixels written here.
        placed_[c] = {shelfX_, shelfY_, w, h};
        shelfX_ += w + 1;
        shelfHeight_ = std::max(shelfHeight_, h);
        atlas_->MarkChanged();
    }
    return glyphs_[c] = glyph;
}

float Font::Kerning(char32_t left, char32_t right) const {
    // Kerning comes in font units and is scaled to bake-size pixels, the same unit as
    // Glyph::advance.
    return stbtt_GetCodepointKernAdvance(&face_->info, static_cast<int>(left),
                                         static_cast<int>(right)) *
           scale_;
}

std::vector<std::uint8_t> ReadFontFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error(path + ": cannot open the font file");
    // An empty file gives an empty vector, which the Font constructor refuses.
    return {std::istreambuf_iterator<char>(in), {}};
}

std::shared_ptr<Font> LoadFont(const std::string& path, float bakeSize) {
    // The path doubles as the font's name, so it shows up in errors and its last part names the
    // cache file.
    return std::make_shared<Font>(ReadFontFile(path), bakeSize, path);
}

std::string FindFontFile(std::string_view fileName) {
    std::vector<std::filesystem::path> folders;
    if (const char* dir = std::getenv("TELLER_FONT_DIR"))
        folders.emplace_back(dir);
    folders.emplace_back(std::filesystem::path(TELLER_SOURCE_ASSETS) / "fonts");
    // Where the DejaVu package installs its faces.
    folders.emplace_back("/usr/share/fonts/truetype/dejavu");
    // The first match wins, so TELLER_FONT_DIR overrides the project's own fonts, and those
    // override the system's. The error_code overload makes an unreadable folder count as no match.
    for (const auto& folder : folders) {
        const auto candidate = folder / fileName;
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error))
            return candidate.string();
    }
    throw std::runtime_error(std::string(fileName) + ": font not found (set TELLER_FONT_DIR)");
}

TextLayout LayoutText(Font& font, std::string_view utf8, const TextStyle& style, Vec2 box) {
    const std::u32string text = DecodeUtf8(utf8);
    // Scales bake-size pixels to the requested size: style size 16 with a font baked at 32 gives
    // 0.5.
    const float k = style.size / font.bakeSize();
    const float lineHeight =
        (font.ascent() - font.descent() + font.lineGap()) * k * style.lineSpacing;

    // Break into lines: at new lines, and at spaces once a line would pass the wrap width.
    std::vector<std::u32string> lines(1);
    // Measures with advances and kerning between neighbours, just as the quads are placed below,
    // so alignment agrees with the drawn text. It bakes characters not seen before.
    auto width = [&](const std::u32string& line) {
        float w = 0;
        for (std::size_t i = 0; i < line.size(); ++i) {
            w += font.GetGlyph(line[i]).advance * k;
            if (i + 1 < line.size())
                w += font.Kerning(line[i], line[i + 1]) * k;
        }
        return w;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\n') {
            lines.emplace_back();
            continue;
        }
        if (c == U'\r')
            continue;
        if (style.wrapWidth > 0 && c == U' ') {
            // Would the next word still fit on this line?
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != U' ' && text[end] != U'\n')
                ++end;
            // The candidate is the line so far, the space and the whole next word. If it is too
            // wide, the space is dropped and the word opens the new line. A word wider than the
            // wrap width is not split, and a line that is still empty never wraps.
            const std::u32string candidate = lines.back() + text.substr(i, end - i);
            if (!lines.back().empty() && width(candidate) > style.wrapWidth) {
                lines.emplace_back();
                continue;
            }
        }
        lines.back().push_back(c);
    }

    TextLayout layout;
    layout.lineCount = static_cast<int>(lines.size());
    // The gap belongs between lines, so the one after the last line is taken off.
    const float blockHeight = lineHeight * static_cast<float>(lines.size()) - font.lineGap() * k;
    float top = 0;
    switch (style.verticalAlign) {
        case TextVerticalAlign::Top:
            top = box.y;
            break;
        case TextVerticalAlign::Middle:
            // y runs upwards from the bottom of the box: with a box 100 high and a block of 40,
            // the top is 70 and the block ends at 30, leaving equal space on both sides.
            top = box.y * 0.5f + blockHeight * 0.5f;
            break;
        case TextVerticalAlign::Bottom:
            top = blockHeight;
            break;
    }
    bool first = true;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const std::u32string& line = lines[l];
        const float w = width(line);
        float x = 0;
        switch (style.align) {
            case TextAlign::Left:
                x = 0;
                break;
            case TextAlign::Center:
                x = (box.x - w) * 0.5f;
                break;
            case TextAlign::Right:
                x = box.x - w;
                break;
        }
        const float lineTop = top - lineHeight * static_cast<float>(l);
        const float baseline = lineTop - font.ascent() * k;
        const Vec2 lineMin(x, lineTop - (font.ascent() - font.descent()) * k);
        const Vec2 lineMax(x + w, lineTop);
        // The first line sets the bounds outright, so they do not depend on initial values. Empty
        // text still has one line, giving bounds of zero width and one line's height.
        if (first) {
            layout.min = lineMin;
            layout.max = lineMax;
            first = false;
        } else {
            layout.min = glm::min(layout.min, lineMin);
            layout.max = glm::max(layout.max, lineMax);
        }
        for (std::size_t i = 0; i < line.size(); ++i) {
            const Glyph& g = font.GetGlyph(line[i]);
            // Glyphs without a field, such as spaces, add no quad but still move x.
            if (g.size.x > 0) {
                GlyphQuad q;
                q.min = Vec2(x, baseline) + g.offset * k;
                q.max = q.min + g.size * k;
                layout.quads.push_back(q);
                // Atlas coordinates are filled in below: baking may have grown the atlas.
                layout.quads.back().uvMin = Vec2(g.atlasX, g.atlasY);
                layout.quads.back().uvMax = Vec2(g.atlasX, g.atlasY) + g.size;
            }
            x += g.advance * k;
            if (i + 1 < line.size())
                x += font.Kerning(line[i], line[i + 1]) * k;
        }
    }
    // Read after all glyphs are baked. A glyph at row 256 of a 512-high atlas has v 0.5, but if a
    // later character doubles the height the right value is 0.25.
    const Vec2 finalAtlas(font.atlas()->width(), font.atlas()->height());
    for (GlyphQuad& q : layout.quads) {
        q.uvMin /= finalAtlas;
        q.uvMax /= finalAtlas;
    }
    return layout;
}

}  // namespace teller
