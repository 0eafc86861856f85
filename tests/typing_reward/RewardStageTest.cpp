/*
 * Plays the end of a level at the cash machine, from the typed PIN to the pay or the failure, and
 * then the clearing of the stage. A right PIN leads through the reward panel, the camera's turn to
 * the client and the client's reaction to the completed panel; a wrong one goes to the failed
 * panel without pay. RewardRun sets the points, types the PIN and records how often each panel
 * event came and what the level count was at that moment. The stage runs as a task, so the tests
 * run frames until the next step shows.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "typing_reward/RewardPanels.h"
#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

TEST(RewardStars, StageStarsRoundWhatTheStageAddedOfItsBest) {
    // Three stars times points over best, rounded: 1 of 4 is 0.75 and gives one star, 2 of 4 is
    // 1.5 and gives two, 3 of 4 is 2.25 and stays at two. The result is held between 0 and 3, and
    // a best of 0 gives none instead of dividing by it.
    const struct {
        int points, best, stars;
    } cases[] = {
        {0, 4, 0},  {1, 4, 1}, {2, 4, 2}, {3, 4, 2},
        {4, 4, 3},  {5, 4, 3},  // more than the best (a table edited in play) stays at three
        {-1, 4, 0}, {0, 0, 0}, {2, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RewardUI::Stars(c.points, c.best), c.stars) << c.points << " of " << c.best;
    EXPECT_EQ(RewardUI::StarLine(2), "\u2605\u2605\u2606");
}

using typingtest::FlatCard;

// One level's end at the cash machine, the player typing `typed` (or the PIN shown).
struct RewardRun : typingtest::TypingWorld {
    // Writes the total straight into the points' "result" field, so no name has to be typed first.
    // The parameter hides the member of the same name, hence this->points.
    explicit RewardRun(int points) {
        Start();
        *std::get<int*>(fixture::FindField(*this->points, "result").value) = points;
        // The level count is read inside the handler, since the tests check whether the level was
        // already counted when the panel was raised.
        completing = reward->ShowLevelCompletedUIEvent.Add([this] {
            ++completedPanels;
            countWhenCompleted = levels().CompletedLevels();
        });
        failing = reward->ShowPinCheckFailedUIEvent.Add([this] {
            ++failedPanels;
            countWhenFailed = levels().CompletedLevels();
        });
        client = &SpawnClient(0);
    }

    // Null types the PIN on the label, after its five characters "PIN: "; an empty string presses
    // Enter with nothing typed. It returns right after the click with the stage still running, so
    // the caller has to run the frames. A failed ASSERT leaves only this method, not the test.
    void Play(const std::string* typed = nullptr) {
        FlatCard& card = Card();
        cardRef = Ref<FlatCard>(&card);
        reward->StartRewardStageAsync(card, *client).Forget();
        ASSERT_TRUE(RunUntil([this] { return numberKeyboard->isUIEnabled; }));
        const std::string pin = typed ? *typed : pinLabel->text.substr(5);
        for (char digit : pin)
            typer->TypeSymbol(Symbol(char16_t(digit), SymbolType::Number, 0.01f));
        numberEnter->Click();
    }

    ClientBehaviour* client = nullptr;
    // Becomes false once the card is destroyed, which a plain pointer could not tell.
    Ref<FlatCard> cardRef;
    int completedPanels = 0, failedPanels = 0;
    Subscription completing, failing;
    // -1 is no possible count, so a handler that never ran cannot pass for a count of 0.
    int countWhenCompleted = -1, countWhenFailed = -1;
};

TEST(Reward, ARightPinGradesPaysAndEndsOnTheClientsReaction) {
    // Thresholds: medium from 3 points, good from 5. Notes: bad 3, medium 2, good 4.
    const struct {
        int points;
        const char* grade;
        int paid;
        HapticPulse pulse;
        std::size_t feedback;  // of good, okay, bad
        const char* reaction;  // the client's animator trigger
    } cases[] = {
        {0, "Bad", 10, HapticPulse::Failure, 2, "Unpleased"},
        {3, "Medium", 50, HapticPulse::Success, 1, "Okay"},
        {7, "Good", 100, HapticPulse::Success, 0, "Happy"},
    };
    for (const auto& c : cases) {
        RewardRun run(c.points);
        run.Play();
        ASSERT_TRUE(run.RunUntil([&] { return run.rewardPanel->isUIEnabled; })) << c.grade;
        EXPECT_FALSE(run.cardRef) << "the card goes into the machine";
        EXPECT_EQ(run.rewardLabel->text, std::to_string(c.paid));
        // Searched for instead of compared with the last entry, as other pulses may stand in the
        // list too.
        EXPECT_NE(std::find(run.f.haptics.played().begin(), run.f.haptics.played().end(), c.pulse),
                  run.f.haptics.played().end());
        for (std::size_t i = 0; i < run.feedbacks.size(); ++i)
            EXPECT_EQ(run.feedbacks[i]->isPlaying(), i == c.feedback) << c.grade << " #" << i;

        ASSERT_TRUE(run.RunUntil([&] { return run.camera->lookingAtClientAtEnd; })) << c.grade;
        EXPECT_EQ(run.levels().CompletedLevels(), 1) << "counted before the client reacts";
        for (const FeedbackPlayer* player : run.feedbacks)
            EXPECT_FALSE(player->isPlaying()) << c.grade << ": stopped once paid";
        const Animator& animator = *run.client->gameObject().GetComponent<Animator>();
        for (const char* trigger : {"Happy", "Okay", "Unpleased"})
            EXPECT_FALSE(animator.GetTrigger(trigger))
                << c.grade << ": a second before " << trigger;
        // 1.5 s, enough to pass the one-second pause between the camera's turn and the trigger.
        run.Frames(90);
        for (const char* trigger : {"Happy", "Okay", "Unpleased"})
            EXPECT_EQ(animator.GetTrigger(trigger), std::string(trigger) == c.reaction)
                << c.grade << " " << trigger;
        EXPECT_EQ(run.completedPanels, 0) << "the panel waits for the reaction";
        run.client->OnClientReacted();  // the reaction clip's callback
        ASSERT_TRUE(run.RunUntil([&] { return run.completedPanels == 1; })) << c.grade;
        EXPECT_EQ(run.countWhenCompleted, 1);
        run.Frames(120);  // the last notes land
        // The wallet is checked only after the two seconds above, because the money arrives with
        // the notes and not when the panel opens.
        EXPECT_EQ(run.playerWallet().Money(), c.paid) << c.grade;
        EXPECT_EQ(run.moneyLabel->text, std::to_string(c.paid));
        EXPECT_EQ(run.failedPanels, 0);

        bool graded = false;
        for (const auto& row : run.f.Rows())
            graded |= row.kind == "design" && row.name == c.grade && row.value == 1.0;
        EXPECT_TRUE(graded) << c.grade;
    }
}

TEST(Reward, AWrongPinPaysNothingAndCountsAFailedLevel) {
    // Named as std::string because Play takes a pointer to one; the empty entry is a valid pointer
    // and so differs from null.
    for (const std::string typed : {"12", ""}) {
        RewardRun run(7);
        run.Play(&typed);
        ASSERT_TRUE(run.RunUntil([&] { return run.failedPanels == 1; })) << typed;
        // The reverse of the right PIN's order, where the count is already 1 when the panel is
        // raised. Here it is still 0 and reaches 1 by the next frame.
        EXPECT_EQ(run.countWhenFailed, 0) << "counted after the panel is shown";
        run.Frames(1);
        EXPECT_EQ(run.levels().CompletedLevels(), 1);
        EXPECT_TRUE(run.typer->TypedNumbers().empty());
        EXPECT_FALSE(run.rewardPanel->gameObject().activeSelf());
        // Five more seconds, so that late pay, a reaction or a completed panel would show up.
        run.Frames(300);
        EXPECT_EQ(run.playerWallet().Money(), 0);
        EXPECT_EQ(run.completedPanels, 0);
        EXPECT_FALSE(run.client->ClientReacted);
        for (const FeedbackPlayer* player : run.feedbacks)
            EXPECT_FALSE(player->isPlaying());
        bool failed = false;
        for (const auto& row : run.f.Rows()) {
            // The failed level is reported under the new count, 1, and leaves no design row, since
            // a grade belongs to a completed level.
            failed |= row.kind == "progression" && row.status == "fail" && row.name == "1";
            EXPECT_NE(row.kind, "design") << row.name;
        }
        EXPECT_TRUE(failed);
    }
}

// The PIN-failed panel shows the PIN that was asked beside what the player typed.
TEST(Reward, ThePinFailedPanelShowsThePinAskedBesideTheOneTyped) {
    const struct {
        std::string typed;
        const char* shown;
    } cases[] = {{"12", "12"}, {"", "none"}};
    for (const auto& c : cases) {
        RewardRun run(7);
        PinCheckFailedUI& panel = run.Panel<PinCheckFailedUI>("PinFailed");
        Text& asked = run.Label(panel.gameObject());
        Text& typed = run.Label(panel.gameObject());
        fixture::SetRef(panel, "button", &run.Key(panel.gameObject(), "Next").gameObject());
        fixture::SetRef(panel, "askedLabel", &asked.gameObject());
        fixture::SetRef(panel, "typedLabel", &typed.gameObject());
        // Stands in for the typed digits when there are none, so the label is not left blank.
        fixture::SetField<std::string>(panel, "nothingTyped", "none");
        run.container->Inject(panel);
        run.Play(&c.typed);
        ASSERT_TRUE(run.RunUntil([&] { return panel.isUIEnabled; })) << c.typed;
        EXPECT_EQ(asked.text.size(), 4u);
        // The PIN that was asked must still be held after the failure, or there would be nothing
        // to compare with.
        EXPECT_EQ(asked.text, run.pinCheck().pin());
        EXPECT_EQ(typed.text, c.shown);
    }
}

TEST(Reward, ClearingResetsThePointsAndBringsTheRoomViewBack) {
    RewardRun run(7);
    // A wrong PIN is the shorter way to a finished stage, as it needs no client reaction.
    const std::string wrong = "1";
    run.Play(&wrong);
    ASSERT_TRUE(run.RunUntil([&] { return run.failedPanels == 1; }));
    bool cleared = false;
    // Sets the flag only after ClearStage has run to its end, which may take many frames. The
    // references stay valid because run and cleared outlive the wait.
    auto clear = [](RewardStage& stage, bool& done) -> Task<> {
        co_await stage.ClearStage();
        done = true;
    };
    clear(*run.reward, cleared).Forget();
    ASSERT_TRUE(run.RunUntil([&] { return cleared; }));
    EXPECT_EQ(run.Points(), 0);
    EXPECT_TRUE(run.camera->lookingAtRoom);
}

}  // namespace
}  // namespace teller
