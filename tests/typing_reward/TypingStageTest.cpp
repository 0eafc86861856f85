/*
 * Drives the typing stage from a card's arrival to its hand-over and clean-up, and checks the
 * score, the keyboards and the finish event along the way. Each test calls Start first, and all
 * but one then use StartTyping to give the stage a card. Listen has to subscribe before the stage
 * is finished, or the event passes uncounted. Where the keyboard is showing, the finish takes
 * frames, so those tests step the scene with RunUntil.
 */
#include <gtest/gtest.h>

#include "platform/di/ComponentRegistry.h"
#include "typing_reward/KeyboardKeys.h"
#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

using typingtest::FlatCard;

class Typing : public ::testing::Test, public typingtest::TypingWorld {
protected:
    void Listen() {
        // The handler captures this, and its subscription is a member of the fixture, so it is
        // destroyed before ~TypingWorld closes the scene.
        finishing = stage->FinishTypingStageEvent.Add([this](CreditCardContract& card) {
            ++finishes;
            handedOn = &card;
        });
    }
    // An enter key on the letter keyboard, as the scene has it.
    Button& EnterKey() {
        Button& key = Key(letterKeyboard->gameObject(), "Enter");
        key.gameObject().AddComponent<KeyboardEnterButton>();
        return key;
    }
    int finishes = 0;
    Subscription finishing;
    CreditCardContract* handedOn = nullptr;
};

TEST_F(Typing, TheCardAndTheIDFlyUpBeforeTheLetterKeyboardShows) {
    Start();
    FlatCard& card = Card();
    IDCard& id = StartTyping(card);
    EXPECT_EQ(card.flightsToCamera, 1);
    EXPECT_EQ(id.transform().parent(), &data->IDSpotAtCamera->transform());
    EXPECT_TRUE(letterKeyboard->gameObject().activeSelf());
}

TEST_F(Typing, EnterScoresTheNameHidesTheKeyboardAndHandsTheCardOnOnce) {
    // Made before Start, so that the added component is in the scene when InjectScene and
    // AwakenAll run.
    Button& enter = EnterKey();
    Start();
    Listen();
    FlatCard& card = Card(1);
    StartTyping(card, "ANNA");
    for (char16_t c : std::u16string(u"ANNA"))
        typer->TypeSymbol(Symbol(c, SymbolType::Letter));
    // Presses while the keyboard scales out: the first one finishes the stage, the rest do not.
    enter.Click();
    Frames(1);
    enter.Click();
    stage->FinishTypingStage().Forget();
    ASSERT_TRUE(RunUntil([this] { return finishes > 0; }));
    // Half a second at 60 frames a second, well past the panel's 0.1 s, so a second finish would
    // have time to show in the count.
    Frames(30);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(handedOn, &card);
    EXPECT_EQ(Points(), 9);  // scored once: n_pointsIf100
    EXPECT_FALSE(letterKeyboard->gameObject().activeSelf());
}

TEST_F(Typing, EnterWithNothingTypedStillFinishes) {
    Start();
    Listen();
    FlatCard& card = Card();
    StartTyping(card);
    stage->FinishTypingStage().Forget();
    ASSERT_TRUE(RunUntil([this] { return finishes == 1; }));
    EXPECT_EQ(Points(), 1);  // n_pointsIf20
}

TEST_F(Typing, ACardGoneBeforeTheFinishEndsTheStageWithAnError) {
    Start();
    Listen();
    // StartTyping was not called, so the stage holds no card. Forget leaves nobody awaiting the
    // error, which is why it is looked for in the engine's count and the log.
    letterKeyboard->gameObject().SetActive(false);
    stage->FinishTypingStage().Forget();
    EXPECT_EQ(finishes, 0);
    EXPECT_EQ(f.engine.unobservedErrors(), 1);
    EXPECT_TRUE(f.logSink->Contains("TypingStage: the card is gone"));
}

TEST_F(Typing, AHiddenKeyboardHandsTheCardOnAtOnce) {
    Start();
    Listen();
    FlatCard& card = Card();
    StartTyping(card);
    letterKeyboard->gameObject().SetActive(false);
    stage->FinishTypingStage().Forget();
    // No frame runs between the call and this check, so the event has to fire inside
    // FinishTypingStage itself.
    EXPECT_EQ(finishes, 1);
}

TEST_F(Typing, TheNextLevelsEnterFinishesAgain) {
    Start();
    Listen();
    for (int level = 1; level <= 2; ++level) {
        FlatCard& card = Card();
        StartTyping(card);
        stage->FinishTypingStage().Forget();
        // The count adds up over both levels: 1 after the first, 2 after the second.
        ASSERT_TRUE(RunUntil([&] { return finishes == level; })) << level;
        stage->CleanStage();
        Frames(1);
    }
}

TEST_F(Typing, CleaningDestroysTheCardHidesBothKeyboardsAndEmptiesTheRows) {
    Start();
    FlatCard& card = Card(1);
    StartTyping(card);
    typer->TypeSymbol(Symbol(u'A', SymbolType::Letter));
    typer->TypeSymbol(Symbol(u'1', SymbolType::Number));
    // StartTyping shows the letter keyboard alone; without this line the number keyboard's check
    // below would prove nothing.
    numberKeyboard->gameObject().SetActive(true);
    // The Ref turns false once the card is destroyed, which the plain reference could not tell.
    const Ref<FlatCard> cardRef(&card);
    stage->CleanStage();
    Frames(1);
    EXPECT_FALSE(cardRef);
    EXPECT_FALSE(letterKeyboard->gameObject().activeSelf());
    EXPECT_FALSE(numberKeyboard->gameObject().activeSelf());
    EXPECT_TRUE(typer->TypedLetters().empty());
    EXPECT_TRUE(typer->TypedNumbers().empty());
    EXPECT_TRUE(stage->StageCleaned);
    stage->CleanStage();  // a card already gone and hidden keyboards are fine
    EXPECT_TRUE(stage->StageCleaned);
}

}  // namespace
}  // namespace teller
