#pragma once
// Font: a TrueType face and its glyph atlas, for the interface's labels and text in the world.
//
// Glyphs are baked on first use as signed distance fields into one atlas texture, so one bake
// draws sharp text at any size (the shader cuts the edge at alpha 0.5). Sizes are em sizes:
// a 40 px label has an em of 40 px; a 0.1 m world text has an em of 0.1 m.
//
// Printable ASCII is baked when the font is made, which takes tens of milliseconds a face; with
// a glyph cache folder set (SetGlyphCacheFolder) that bake is kept there between runs, keyed by
// the font file's bytes and the bake's sizes, and a cache that does not match is baked again.
// KeepNewGlyphs adds what was baked since (an interface's ticks and symbols) for the next run.
//
//     auto font = LoadFont(FindFontFile("DejaVuSans.ttf"));
//     TextLayout layout = LayoutText(*font, "Allow", {.size = 48, .align = TextAlign::Center});

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Utf8.h"
#include "platform/render/Texture.h"

namespace teller {

struct Glyph {
    // Where the glyph's quad lies from the pen on the baseline, y up, in atlas pixels.
    Vec2 offset{0};
    Vec2 size{0};
    float advance = 0;
    // The glyph's rectangle in the atlas, in pixels from the bottom-left.
    int atlasX = 0, atlasY = 0;
};

class Font {
public:
    static constexpr std::string_view kAssetKind = "font";
    // `ttf` is the font file's bytes; `bakeSize` the em size of the atlas glyphs in pixels.
    explicit Font(std::vector<std::uint8_t> ttf, float bakeSize = 48, std::string name = {});
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& name() const { return name_; }
    // The glyph of a character, baked now if it is new; a character the face lacks draws as '?'.
    const Glyph& GetGlyph(char32_t c);
    float Kerning(char32_t left, char32_t right) const;  // in atlas pixels
    // Vertical metrics in atlas pixels: ascent above the baseline, descent below it (negative).
    float ascent() const { return ascent_; }
    float descent() const { return descent_; }
    float lineGap() const { return lineGap_; }
    float bakeSize() const { return bakeSize_; }
    // The atlas; replaced by a larger one when it fills up, so fetch it after laying out text.
    const std::shared_ptr<Texture>& atlas() const { return atlas_; }
    // The first glyphs came from the glyph cache rather than from a bake.
    bool glyphsFromCache() const { return fromCache_; }
    // Writes the glyph cache again when glyphs were baked after it was read or written, so that
    // the next font of this face starts with them too (nothing without a cache folder). A file
    // that cannot be written is told to the cache folder's warning.
    void KeepNewGlyphs();

private:
    struct Face;
    // A glyph's distance field as it was written into the atlas (before the quad's trim).
    struct Placed {
        int x = 0, y = 0, w = 0, h = 0;
    };
    void Grow();
    std::filesystem::path CacheFile(const std::filesystem::path& folder) const;
    std::uint64_t CacheKey() const;
    bool ReadCache(const std::filesystem::path& file);
    void WriteCache(const std::filesystem::path& file) const;

    std::string name_;
    std::unique_ptr<Face> face_;
    float bakeSize_;
    float scale_ = 1;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0;
    std::shared_ptr<Texture> atlas_;
    int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
    std::unordered_map<char32_t, Glyph> glyphs_;
    std::unordered_map<char32_t, Placed> placed_;
    bool fromCache_ = false;
    // The cache file this font read or wrote, and how many glyphs it held then.
    std::filesystem::path cacheFile_;
    std::size_t cachedGlyphs_ = 0;
};

// Where every font made from now on keeps its first glyphs (none: baked at every start).
// `warn` hears of a cache file that cannot be read, is damaged or cannot be written; the
// glyphs are baked anyway.
void SetGlyphCacheFolder(std::optional<std::filesystem::path> folder,
                         std::function<void(const std::string&)> warn = {});

// Reads a TrueType file. Throws std::runtime_error naming the file when it cannot.
std::shared_ptr<Font> LoadFont(const std::string& path, float bakeSize = 48);
// A font file's bytes. Throws std::runtime_error naming the file when it cannot be read.
std::vector<std::uint8_t> ReadFontFile(const std::string& path);
// The path of a font file: looked for in $TELLER_FONT_DIR, the game's assets/fonts and the
// system's DejaVu folder. Throws std::runtime_error when none has it.
std::string FindFontFile(std::string_view fileName);

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 32;  // em size in the layout's units
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    float lineSpacing = 1;
    float wrapWidth = 0;  // break lines at spaces past this width; 0: only at new lines
};

struct GlyphQuad {
    Vec2 min, max;      // in layout units, y up
    Vec2 uvMin, uvMax;  // in the atlas
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vec2 min{0}, max{0};  // the extent of the laid-out lines (line boxes, not ink)
    int lineCount = 0;
    Vec2 size() const { return max - min; }
};

// Lays out UTF-8 text in a box from (0, 0) to `box`, aligned as the style says; with a zero box
// the text aligns around the origin (centred text is centred on it, top text hangs below it).
TextLayout LayoutText(Font& font, std::string_view utf8, const TextStyle& style,
                      Vec2 box = Vec2(0));

}  // namespace teller
