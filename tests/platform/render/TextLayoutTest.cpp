/*
 * Checks three steps that build on one another: UTF-8 bytes become code points, code points become
 * positioned glyph quads, and quads go into a list of things to draw on screen. Layout is judged
 * by the box around the text rather than by single glyph positions, in a space where y grows
 * upwards. The tests that need glyphs share one font, so glyphs baked by one test are still in the
 * atlas when the next runs.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/render/Font.h"
#include "platform/render/ScreenDrawList.h"

namespace teller {
namespace {

// The static pointer loads the font on the first call and keeps it for the whole process, so the
// returned reference stays valid between tests. The result is dereferenced without a check, so the
// tests need the font file to be found.
Font& Sans() {
    static const std::shared_ptr<Font> font = LoadFont(FindFontFile("DejaVuSans.ttf"));
    return *font;
}

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    struct Case {
        const char* text;
        std::u32string expected;
    };
    // The last two cases fix how much input a broken sequence uses up. In the final one E2
    // announces two more bytes, but 28 is a plain "(", so E2 alone becomes U+FFFD, the bracket is
    // kept, and the stray A1 becomes a second U+FFFD.
    const Case cases[] = {
        {"Ab", U"Ab"},
        {"\xC3\xA9t\xC3\xA9", U"\u00E9t\u00E9"},
        {"\xE2\x82\xAC 5", U"\u20AC 5"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"a\xC3", U"a\uFFFD"},
        {"\xE2\x28\xA1", U"\uFFFD(\uFFFD"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeUtf8(c.text), c.expected) << c.text;
}

TEST(TextLayoutTest, AlignsInItsBox) {
    Font& font = Sans();
    TextStyle style{.size = 40};
    const TextLayout left = LayoutText(font, "Deny", style, {400, 100});
    EXPECT_EQ(left.lineCount, 1);
    EXPECT_NEAR(left.min.x, 0, 1e-4);
    EXPECT_NEAR(left.max.y, 100, 1e-4) << "top-aligned text starts at the top";
    EXPECT_EQ(left.quads.size(), 4u);

    style.align = TextAlign::Center;
    style.verticalAlign = TextVerticalAlign::Middle;
    const TextLayout centred = LayoutText(font, "Deny", style, {400, 100});
    // The two edges add up to the box width when the text is centred: their midpoint is 200, and
    // twice that is 400. The height works the same way with 50 and 100.
    EXPECT_NEAR(centred.min.x + centred.max.x, 400, 1e-3);
    EXPECT_NEAR(centred.min.y + centred.max.y, 100, 1e-3);
    EXPECT_NEAR(centred.size().x, left.size().x, 1e-3);

    style.align = TextAlign::Right;
    style.verticalAlign = TextVerticalAlign::Bottom;
    const TextLayout right = LayoutText(font, "Deny", style, {400, 100});
    EXPECT_NEAR(right.max.x, 400, 1e-3);
    EXPECT_NEAR(right.min.y, 0, 1e-3);

    // With no box, centred text centres on the origin.
    const TextLayout point = LayoutText(
        font, "Deny",
        {.size = 40, .align = TextAlign::Center, .verticalAlign = TextVerticalAlign::Middle});
    EXPECT_NEAR(point.min.x + point.max.x, 0, 1e-3);
    EXPECT_NEAR(point.min.y + point.max.y, 0, 1e-3);
}

TEST(TextLayoutTest, BreaksAtNewLinesAndWrapsAtSpaces) {
    Font& font = Sans();
    const TextLayout two = LayoutText(font, "Level\ncompleted", {.size = 30});
    EXPECT_EQ(two.lineCount, 2);
    const float oneLine = LayoutText(font, "Level completed", {.size = 30}).size().y;
    // A second line adds one line advance. The font's measures are in pixels at its bake size, so
    // they are scaled by 30 / bakeSize; descent is subtracted, which counts on it being negative
    // below the baseline.
    EXPECT_NEAR(two.size().y,
                oneLine + (font.ascent() - font.descent() + font.lineGap()) * 30 / font.bakeSize(),
                1e-3);

    const TextLayout wrapped =
        LayoutText(font, "the quick brown fox jumps", {.size = 30, .wrapWidth = 160});
    EXPECT_GE(wrapped.lineCount, 3);
    EXPECT_LE(wrapped.size().x, 160 + 1e-3);
    // A single word wider than the wrap width stays whole.
    EXPECT_EQ(LayoutText(font, "Unbreakable", {.size = 30, .wrapWidth = 20}).lineCount, 1);
}

TEST(TextLayoutTest, NewGlyphsBakeOnFirstUseAndUnknownOnesDrawAsQuestionMarks) {
    Font& font = Sans();
    // The version must be read before the glyph is asked for, and no earlier test may have used
    // this letter with the shared font, or nothing new would be baked and the version would not
    // rise.
    const auto before = font.atlas()->version();
    const Glyph& e = font.GetGlyph(U'\u00E9');
    EXPECT_GT(e.size.x, 0);
    EXPECT_GT(font.atlas()->version(), before);
    const Glyph& missing = font.GetGlyph(U'\u4E2D');  // the face has no CJK
    const Glyph& question = font.GetGlyph(U'?');
    EXPECT_EQ(missing.atlasX, question.atlasX);
    EXPECT_EQ(missing.advance, question.advance);
    // Glyph rectangles lie inside the atlas after any growth.
    const TextLayout layout = LayoutText(font, "\u00C5\u00E7\u00F1\u0416\u03A9", {.size = 20});
    for (const GlyphQuad& q : layout.quads) {
        EXPECT_GE(q.uvMin.x, 0);
        EXPECT_LE(q.uvMax.x, 1);
        EXPECT_LE(q.uvMax.y, 1);
        EXPECT_LT(q.uvMin.y, q.uvMax.y);
    }
}

TEST(ScreenDrawListTest, PlacesRectsAndTextAndSkipsWhatCannotShow) {
    ScreenDrawList list;
    ScreenRect panel;
    panel.size = {200, 100};
    panel.toScreen = ScreenPlacement({50, 60}, 90, {0.5f, 0.5f});
    // Larger than the panel itself on purpose, to reach the cap checked below: the short side is
    // 100, so 50 is left, and the placement's half scale does not reduce it further.
    panel.cornerRadius = 500;
    list.AddRect(panel);
    ASSERT_EQ(list.quads().size(), 1u);
    const ScreenQuad& q = list.quads()[0];
    // Half size, turned a quarter anticlockwise about its bottom-left corner.
    EXPECT_NEAR(q.corners[1].x, 50, 1e-4);
    EXPECT_NEAR(q.corners[1].y, 160, 1e-4);
    EXPECT_NEAR(q.corners[3].x, 0, 1e-4);
    EXPECT_NEAR(q.corners[3].y, 60, 1e-4);
    EXPECT_FLOAT_EQ(q.cornerRadius, 50) << "capped at half the short side, in local pixels";

    // Each copy differs from the visible panel in one respect, no fill or no alpha, so the
    // unchanged count shows that either is enough to be skipped.
    ScreenRect empty = panel;
    empty.fill = FillMethod::Horizontal;
    empty.fillAmount = 0;
    list.AddRect(empty);
    ScreenRect clear = panel;
    clear.color.a = 0;
    list.AddRect(clear);
    EXPECT_EQ(list.quads().size(), 1u);

    list.AddText(Sans(), "OK", {.size = 40}, {100, 50}, ScreenPlacement({10, 10}), Color::White());
    // One quad for the panel and one for each of the two letters.
    ASSERT_EQ(list.quads().size(), 3u);
    EXPECT_EQ(list.quads()[1].kind, ScreenQuadKind::Text);
    EXPECT_EQ(list.quads()[1].texture, Sans().atlas());
    list.Clear();
    EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace teller
