#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/base/CacheFile.h"
#include "platform/render/Font.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

const std::vector<std::uint8_t>& SansBytes() {
    static const auto bytes = ReadFontFile(FindFontFile("DejaVuSans.ttf"));
    return bytes;
}
const std::vector<std::uint8_t>& BoldBytes() {
    static const auto bytes = ReadFontFile(FindFontFile("DejaVuSans-Bold.ttf"));
    return bytes;
}

// The glyph cache is process-wide; each test sets its own folder and leaves none behind.
class GlyphCache : public ::testing::Test {
protected:
    void SetUp() override {
        SetGlyphCacheFolder(folder.path(), [this](const std::string& w) { warnings.push_back(w); });
    }
    void TearDown() override { SetGlyphCacheFolder(std::nullopt); }

    std::filesystem::path File() const { return folder / "Face.ttf-48px.glyphs"; }

    fixture::TempFolder folder;
    std::vector<std::string> warnings;
};

// Fonts that draw the same: the same glyphs in the same places of the same atlas.
void ExpectSameBake(Font& a, Font& b) {
    for (char32_t c = 32; c < 127; ++c) {
        const Glyph& x = a.GetGlyph(c);
        const Glyph& y = b.GetGlyph(c);
        EXPECT_EQ(x.offset, y.offset) << static_cast<char>(c);
        EXPECT_EQ(x.size, y.size) << static_cast<char>(c);
        EXPECT_EQ(x.advance, y.advance) << static_cast<char>(c);
        EXPECT_EQ(x.atlasX, y.atlasX) << static_cast<char>(c);
        EXPECT_EQ(x.atlasY, y.atlasY) << static_cast<char>(c);
    }
    ASSERT_EQ(a.atlas()->height(), b.atlas()->height());
    EXPECT_TRUE(std::equal(a.atlas()->pixels().begin(), a.atlas()->pixels().end(),
                           b.atlas()->pixels().begin()));
}

TEST_F(GlyphCache, TheSecondFontOfAFaceReadsTheBakeOfTheFirst) {
    Font first(SansBytes(), 48, "/fonts/Face.ttf");
    EXPECT_FALSE(first.glyphsFromCache());
    ASSERT_TRUE(std::filesystem::is_regular_file(File()));
    Font second(SansBytes(), 48, "/elsewhere/Face.ttf");
    EXPECT_TRUE(second.glyphsFromCache());
    SetGlyphCacheFolder(std::nullopt);
    Font uncached(SansBytes(), 48, "Face.ttf");
    ExpectSameBake(second, uncached);
    // Glyphs past the cached ones are baked as ever, into the same atlas.
    const Glyph& eacute = second.GetGlyph(U'\u00e9');
    EXPECT_GT(eacute.size.x, 0);
    EXPECT_EQ(eacute.atlasY, uncached.GetGlyph(U'\u00e9').atlasY);
    EXPECT_TRUE(warnings.empty());
}

// A cache that was made from another font file or size is baked again and written over; one
// that is damaged is said, baked again and written over; in every case the font draws as a
// fresh bake of its own bytes does.
TEST_F(GlyphCache, AStaleOrDamagedCacheIsBakedAgainNeverTrusted) {
    const auto damage = [](const std::filesystem::path& f, std::size_t at) {
        std::fstream io(f, std::ios::binary | std::ios::in | std::ios::out);
        io.seekg(static_cast<std::streamoff>(at));
        const char c = static_cast<char>(io.get() ^ 0x55);
        io.seekp(static_cast<std::streamoff>(at));
        io.put(c);
    };
    const struct {
        const char* what;
        std::function<void(const std::filesystem::path&)> spoil;
        bool warned;
    } cases[] = {
        {"made from another font file",
         [](const auto& f) {
             SetGlyphCacheFolder(f.parent_path());
             Font other(BoldBytes(), 48, "Face.ttf");
         },
         false},
        {"a byte of the atlas changed", [&](const auto& f) { damage(f, 1000); }, true},
        {"cut short",
         [](const auto& f) { std::filesystem::resize_file(f, std::filesystem::file_size(f) / 2); },
         true},
        {"a folder in its place",
         [](const auto& f) {
             std::filesystem::remove(f);
             std::filesystem::create_directories(f);
         },
         true},
        {"glyphs outside the atlas, checksum and all",
         [](const auto& f) {
             CacheWriter w;
             for (const std::int32_t v : {512, 1, 1, 10})
                 w.Put(v);
             w.Put(std::uint32_t{1});
             w.Put(std::uint32_t{'A'});
             for (int i = 0; i < 5; ++i)
                 w.Put(1.0f);
             for (const std::int32_t v : {5000, 5, 1, 1, 1, 1})  // atlasX past the width
                 w.Put(v);
             w.bytes.resize(w.bytes.size() + 12 * 1024);
             // Under the key of the bake it replaces (the header's third field).
             std::ifstream in(f, std::ios::binary);
             const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
             std::uint64_t key = 0;
             std::copy_n(bytes.begin() + 8, 8, reinterpret_cast<std::uint8_t*>(&key));
             ASSERT_EQ(WriteCacheFile(f, "GLYF", key, w.bytes), "");
         },
         true},
    };
    SetGlyphCacheFolder(std::nullopt);
    Font fresh(SansBytes(), 48, "Face.ttf");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        warnings.clear();
        SetGlyphCacheFolder(folder.path());
        { Font seed(SansBytes(), 48, "Face.ttf"); }
        c.spoil(File());
        SetGlyphCacheFolder(folder.path(), [this](const std::string& w) { warnings.push_back(w); });
        Font font(SansBytes(), 48, "Face.ttf");
        EXPECT_FALSE(font.glyphsFromCache());
        ExpectSameBake(font, fresh);
        EXPECT_EQ(warnings.empty(), !c.warned) << (warnings.empty() ? "" : warnings[0]);
        if (c.warned && !warnings.empty()) {
            EXPECT_NE(warnings[0].find(File().string()), std::string::npos) << warnings[0];
        }
        if (std::filesystem::is_regular_file(File())) {
            Font again(SansBytes(), 48, "Face.ttf");
            EXPECT_TRUE(again.glyphsFromCache()) << "the bake was written over the bad file";
        }
        std::filesystem::remove_all(File());
    }
}

// What a run bakes past ASCII (an interface's ticks) is there for the next one, in the places
// and with the pixels it had; a run that bakes nothing new leaves the file as it was.
TEST_F(GlyphCache, GlyphsBakedLaterAreKeptForTheNextFont) {
    const char32_t tick = U'\u2713', note = U'\u266A';
    Glyph baked;
    std::vector<std::uint8_t> pixels;
    {
        Font first(SansBytes(), 48, "Face.ttf");
        first.GetGlyph(tick);
        baked = first.GetGlyph(note);
        pixels.assign(first.atlas()->pixels().begin(), first.atlas()->pixels().end());
        first.KeepNewGlyphs();
    }
    const auto written = std::filesystem::last_write_time(File());
    Font second(SansBytes(), 48, "Face.ttf");
    ASSERT_TRUE(second.glyphsFromCache());
    // Before anything asks for them: the atlas already holds both.
    ASSERT_EQ(second.atlas()->pixels().size(), pixels.size());
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), second.atlas()->pixels().begin()));
    const Glyph& read = second.GetGlyph(note);
    EXPECT_EQ(read.atlasX, baked.atlasX);
    EXPECT_EQ(read.atlasY, baked.atlasY);
    EXPECT_EQ(read.size, baked.size);
    EXPECT_EQ(read.advance, baked.advance);
    second.KeepNewGlyphs();
    EXPECT_EQ(std::filesystem::last_write_time(File()), written) << "nothing new to keep";
    // A glyph baked after those goes after them.
    const Glyph& eacute = second.GetGlyph(U'\u00e9');
    EXPECT_TRUE(eacute.atlasX != baked.atlasX || eacute.atlasY != baked.atlasY);
    EXPECT_TRUE(warnings.empty());

    // Without a cache folder nothing is written.
    SetGlyphCacheFolder(std::nullopt);
    std::filesystem::remove(File());
    Font uncached(SansBytes(), 48, "Face.ttf");
    uncached.GetGlyph(tick);
    uncached.KeepNewGlyphs();
    EXPECT_FALSE(std::filesystem::exists(File()));
}

// Sizes are part of the key: a font baked at another size never reads this one's glyphs.
TEST_F(GlyphCache, AnotherBakeSizeHasItsOwnCache) {
    Font at48(SansBytes(), 48, "Face.ttf");
    Font at32(SansBytes(), 32, "Face.ttf");
    EXPECT_FALSE(at32.glyphsFromCache());
    EXPECT_TRUE(Font(SansBytes(), 32, "Face.ttf").glyphsFromCache());
    EXPECT_TRUE(Font(SansBytes(), 48, "Face.ttf").glyphsFromCache());
}

}  // namespace
}  // namespace teller
