/*
 * Checks how typed symbols become objects in a row, how they are taken away again and how the
 * finished name is scored. Letters go on the card's start anchor and digits on a separate number
 * anchor, each row with its own list of characters. The list changes at once, while the objects
 * need frames to rise or to shrink away, so tests on objects run frames first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

using typingtest::FlatCard;

// Lists the anchor's children in order, so index 0 is the first symbol still there. The pointers
// do not keep the objects alive: after a removal they may be compared but not followed.
std::vector<GameObject*> PlacedOn(GameObject& anchor) {
    std::vector<GameObject*> out;
    for (const auto& child : anchor.children())
        out.push_back(child.get());
    return out;
}

class Typer : public ::testing::Test, public typingtest::TypingWorld {
protected:
    // Calls TypedLetters twice for one range, so it has to return the same container both times
    // and not a copy.
    std::u16string Letters() const {
        return {typer->TypedLetters().begin(), typer->TypedLetters().end()};
    }
};

TEST(TyperRow, LettersLineUpAlongWorldXFromTheCardsStartAnchorUntilTheEnd) {
    // Widths 0.02: the second letter sits half a width, the gap and half a width on. The card
    // length decides whether the last one fits: its mid-point may reach the end exactly.
    const struct {
        float cardLength;
        std::size_t placed;
    } cases[] = {
        {0.1f, 3},
        {0.05f, 3},    // 0.05 is the third letter's mid-point: placed
        {0.0499f, 2},  // just short of it: refused
        {0.0f, 1},     // the first letter goes to the anchor whatever the room
    };
    for (const auto& c : cases) {
        typingtest::TypingWorld world;
        world.Start();
        FlatCard& card = world.Card(c.cardLength);
        world.StartTyping(card);
        EmergingSymbol& a = world.Symbol(u'A', SymbolType::Letter);
        // Counted from here, so earlier pulses do not matter. A refused letter must give no pulse,
        // which is why the difference equals the number placed.
        const std::size_t pulsesBefore = world.f.haptics.played().size();
        world.Type({&a, &a, &a});
        ASSERT_EQ(world.typer->TypedLetters().size(), c.placed) << c.cardLength;
        EXPECT_EQ(world.f.haptics.played().size() - pulsesBefore, c.placed) << c.cardLength;
        const auto placed = PlacedOn(*card.start);
        ASSERT_EQ(placed.size(), c.placed);
        for (std::size_t i = 0; i < placed.size(); ++i) {
            const Vec3 at = placed[i]->transform().position();
            // Half of 0.02, the gap of 0.005 and half of 0.02 make a step of 0.025, so the
            // mid-points lie at 0, 0.025 and 0.05.
            EXPECT_NEAR(at.x, 0.025f * static_cast<float>(i), 1e-5f) << c.cardLength << " #" << i;
            EXPECT_NEAR(at.y, 1, 1e-5f);
            EXPECT_NEAR(at.z, 2, 1e-5f);
        }
        // The distances above rest on this width.
        EXPECT_FLOAT_EQ(a.Size, 0.02f);
    }
}

TEST_F(Typer, AWideLetterAfterANarrowOneKeepsTheGapBetweenTheirEdges) {
    Start();
    FlatCard& card = Card(1);
    StartTyping(card);
    Type({&Symbol(u'I', SymbolType::Letter, 0.01f), &Symbol(u'W', SymbolType::Letter, 0.04f)});
    const auto placed = PlacedOn(*card.start);
    ASSERT_EQ(placed.size(), 2u);
    // Half the narrow letter, the gap and half the wide one: 0.03 between mid-points. A fixed step
    // of 0.025 would eat up the gap.
    EXPECT_NEAR(placed[1]->transform().position().x, 0.005f + 0.005f + 0.02f, 1e-5f);
}

TEST_F(Typer, BackspaceTakesTheLastLetterOffTheCard) {
    Start();
    FlatCard& card = Card();
    StartTyping(card);
    EmergingSymbol& a = Symbol(u'A', SymbolType::Letter);
    EmergingSymbol& n = Symbol(u'N', SymbolType::Letter);
    Type({&a, &n, &a});
    const auto placed = PlacedOn(*card.start);
    typer->Backspace(SymbolType::Letter);
    EXPECT_EQ(Letters(), u"AN");
    Frames(10);  // the symbol shrinks, then goes
    EXPECT_EQ(PlacedOn(*card.start).size(), 2u);
    // The second object must be the very one placed before, not a row built anew.
    EXPECT_EQ(PlacedOn(*card.start)[1], placed[1]);

    typer->OnBackspacePressedLetters();
    typer->OnBackspacePressedLetters();
    typer->OnBackspacePressedLetters();  // an empty row: nothing
    EXPECT_TRUE(typer->TypedLetters().empty());
    // The casts make values that are neither letter nor number; both calls must throw instead of
    // picking a row.
    EXPECT_THROW(typer->Backspace(static_cast<SymbolType>(2)), std::invalid_argument);
    EXPECT_THROW(typer->TypeSymbol(Symbol(u'?', static_cast<SymbolType>(5))),
                 std::invalid_argument);
}

TEST_F(Typer, DigitsFillTheirOwnRowAndClearAfterThePinAnswer) {
    Start();
    FlatCard& card = Card();
    StartTyping(card);
    EmergingSymbol& one = Symbol(u'1', SymbolType::Number);
    EmergingSymbol& a = Symbol(u'A', SymbolType::Letter);
    // The letter between the two digits must neither enter their row nor push the second digit
    // along.
    Type({&one, &a, &one});
    EXPECT_EQ(typer->TypedNumbers(), (std::vector<char16_t>{u'1', u'1'}));
    EXPECT_EQ(Letters(), u"A");
    EXPECT_EQ(PlacedOn(*numStart).size(), 2u);
    // The number anchor's own x, where the first digit sits.
    EXPECT_NEAR(PlacedOn(*numStart)[0]->transform().position().x, 10, 1e-5f);

    typer->OnBackspacePressedNumbers();
    EXPECT_EQ(typer->TypedNumbers(), std::vector<char16_t>{u'1'});
    typer->ClearPin();
    EXPECT_TRUE(typer->TypedNumbers().empty());
    Frames(10);
    EXPECT_TRUE(PlacedOn(*numStart).empty());
    EXPECT_EQ(Letters(), u"A");

    typer->CleanStage();
    EXPECT_TRUE(typer->TypedLetters().empty());
    EXPECT_EQ(PlacedOn(*card.start).size(), 1u);  // letters go with the card, not with the rows
}

TEST_F(Typer, ADigitTypedAfterThePinIsClearedStartsTheRowAgain) {
    Start();
    FlatCard& card = Card();
    StartTyping(card);
    EmergingSymbol& one = Symbol(u'1', SymbolType::Number);
    EmergingSymbol& two = Symbol(u'2', SymbolType::Number);
    Type({&one, &one});
    typer->ClearPin();
    Frames(10);  // the old digits are gone
    Type({&two});
    EXPECT_EQ(typer->TypedNumbers(), std::vector<char16_t>{u'2'});
    ASSERT_EQ(PlacedOn(*numStart).size(), 1u);
    // Back at the anchor. Had the row kept its old end, the digit would stand two steps further
    // along x.
    EXPECT_NEAR(PlacedOn(*numStart)[0]->transform().position().x, 10, 1e-5f);
}

TEST_F(Typer, LettersRiseAlongTheirYAndDigitsAlongTheirZThenSettleAtFullSize) {
    Start();
    FlatCard& card = Card();
    StartTyping(card);
    EmergingSymbol& a = Symbol(u'A', SymbolType::Letter);
    EmergingSymbol& one = Symbol(u'1', SymbolType::Number);
    // Each symbol gets a rise on its own axis, and the other axis is checked to stay at 0, so a
    // mixed-up direction would show.
    fixture::SetField<float>(a, "endPositionY", 0.006f);
    fixture::SetField<float>(one, "endPositionZ", -0.02f);
    Type({&a, &one});
    // Half a second, after which position and scale must have reached their final values.
    Frames(30);
    const Transform& letter = PlacedOn(*card.start)[0]->transform();
    const Transform& digit = PlacedOn(*numStart)[0]->transform();
    EXPECT_NEAR(letter.localPosition().y, 0.006f, 1e-5f);
    EXPECT_NEAR(letter.localPosition().z, 0, 1e-5f);
    EXPECT_NEAR(digit.localPosition().z, -0.02f, 1e-5f);
    EXPECT_NEAR(digit.localPosition().y, 0, 1e-5f);
    for (const Transform* t : {&letter, &digit})
        EXPECT_NEAR(glm::distance(t->localScale(), Vec3(1)), 0, 1e-4f);
    // Letters lie flat on the card; digits stand as their unturned anchor does.
    EXPECT_NEAR(std::abs(glm::dot(letter.localRotation(), math::FromEuler(Vec3(-90, 0, 0)))), 1,
                1e-5f);
    // The quaternions q and -q are the same rotation, so the dot product may be 1 or -1; hence the
    // absolute value.
    EXPECT_NEAR(std::abs(glm::dot(digit.localRotation(), math::kIdentity)), 1, 1e-5f);
}

TEST(TyperScore, TheTypedNameIsScoredAgainstTheIDCardAsTyped) {
    // n_pointsIf100 = 9, n_pointsIf75 = 7, n_pointsIf50 = 5, n_pointsIf20 = 1, by the share of
    // positions typed right; every typed letter is compared, the last one too.
    const struct {
        // ANNX has 3 of 4 right and ANNAXX 4 of 6, and both earn 7. A has 1 of 4 and still earns
        // 5, so a share need not reach the number in the field's name. With nothing right, as for
        // BOB or an empty row, 1 point is left.
        std::u16string typed;
        int points;
    } cases[] = {
        {u"ANNA", 9},   {u"ANNX", 7},
        {u"ANNAXX", 7},  // longer than the name: the extra positions are mismatches
        {u"A", 5},      {u"", 1},
        {u"BOB", 1},
    };
    for (const auto& c : cases) {
        typingtest::TypingWorld world;
        world.Start();
        // Long enough for six letters, the last mid-point lying at 5 times 0.025, or 0.125. On a
        // short card the last letters would be refused and missing from the score.
        FlatCard& card = world.Card(1);
        IDCard& id = world.StartTyping(card, "ANNA");
        for (char16_t ch : c.typed)
            world.typer->TypeSymbol(world.Symbol(ch, SymbolType::Letter));
        world.typer->CountStage(id);
        EXPECT_EQ(world.Points(), c.points) << std::string(c.typed.begin(), c.typed.end());
    }
}

}  // namespace
}  // namespace teller
