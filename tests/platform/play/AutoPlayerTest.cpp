#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/play/AutoPlayer.h"
#include "platform/play/PlayFixture.h"

namespace teller {
namespace {

using fixture::PlayWorld;

// Taps whatever `path` names once it is ready, and counts each tap as a level ended.
class TapPlay : public AutoPlayStrategy {
public:
    explicit TapPlay(std::string path) : path_(std::move(path)) {}
    std::string_view name() const override { return "tap"; }
    bool Wants(const AutoPlayTurn& turn) const override { return turn.Ready(path_) != nullptr; }
    void Play(AutoPlayTurn& turn) override {
        turn.LevelEnded("tapped");
        turn.Tap(path_);
    }

private:
    std::string path_;
};

struct BotWorld {
    PlayWorld world;
    AutoPlayer* bot = nullptr;

    explicit BotWorld(AutoPlayOptions options, const std::string& tapPath) {
        options.walletPath = "Canvas/Panel.PlayProbe.clicks";  // something to keep books on
        bot = &world.engine.EmplaceSystem<AutoPlayer>(world.engine, world.scenes, world.input,
                                                      options);
        bot->Add(std::make_unique<TapPlay>(tapPath));
        world.scenes.LoadScene("Play");
    }
    void Frames(int n) {
        for (int i = 0; i < n && !bot->finished(); ++i)
            world.engine.Frame(PlayWorld::kFrame);
    }
};

TEST(AutoPlayer, PlaysThroughTheInputAndStopsAfterItsLevels) {
    AutoPlayOptions options;
    options.levels = 3;
    BotWorld w(options, "Canvas/Panel/Window/Go");
    w.Frames(600);
    ASSERT_TRUE(w.bot->finished());
    EXPECT_FALSE(w.bot->failed());
    // Each move waits for the last one's tap to land: three taps, three clicks.
    EXPECT_EQ(w.world.Probe("Canvas/Panel").clicks, 3);
    EXPECT_THAT(w.bot->Summary(), ::testing::StartsWith("autoplay: 3 levels (tapped 3)"));
}

TEST(AutoPlayer, ACoveredButtonIsMissedAsByAFinger) {
    AutoPlayOptions options;
    options.levels = 2;
    BotWorld w(options, "Canvas/Covered");
    w.Frames(120);
    EXPECT_EQ(w.world.Probe("Canvas/Covered").clicks, 0);
}

TEST(AutoPlayer, NothingToPlayForTooLongIsAnError) {
    AutoPlayOptions options;
    options.stuckSeconds = 2;
    BotWorld w(options, "Canvas/Never");
    w.Frames(60 * 5);
    ASSERT_TRUE(w.bot->finished());
    EXPECT_TRUE(w.bot->failed());
    EXPECT_THAT(w.bot->Summary(),
                ::testing::HasSubstr("error: stuck: nothing to play for 2 s of game time"));
}

TEST(AutoPlayer, InAttractModeItHandsOverAtThePlayersFirstTouch) {
    AutoPlayOptions options;
    options.levels = 1000;
    options.attract = true;
    options.idleSeconds = 3600;
    BotWorld w(options, "Canvas/Panel/Window/Go");
    w.Frames(120);
    const int byBot = w.world.Probe("Canvas/Panel").clicks;
    EXPECT_GT(byBot, 0) << "it plays from the start";
    // The player touches somewhere empty; from then on the game is theirs.
    w.world.input.Push({kMousePointerId, PointerPhase::Down, {10, 10}});
    w.world.input.Push({kMousePointerId, PointerPhase::Up, {10, 10}});
    w.Frames(2);  // a tap the bot queued before the touch still lands
    const int handedOver = w.world.Probe("Canvas/Panel").clicks;
    EXPECT_LE(handedOver, byBot + 1);
    w.Frames(120);
    EXPECT_EQ(w.world.Probe("Canvas/Panel").clicks, handedOver);
    EXPECT_FALSE(w.bot->finished());
}

// A paused game stops the attract mode's play; the player's touches meanwhile (on RESUME) are
// no hand-over, so it plays on once the game resumes.
TEST(AutoPlayer, InAttractModeItWaitsWhileThePauseLastsAndPlaysOnAfter) {
    AutoPlayOptions options;
    options.levels = 1000;
    options.attract = true;
    options.idleSeconds = 3600;
    BotWorld w(options, "Canvas/Panel/Window/Go");
    w.Frames(60);
    w.world.engine.ApplicationPauseEvent.Raise(true);
    w.Frames(2);  // a tap queued before the pause still lands
    const int beforePause = w.world.Probe("Canvas/Panel").clicks;
    w.world.input.Push({kMousePointerId, PointerPhase::Down, {10, 10}});
    w.world.input.Push({kMousePointerId, PointerPhase::Up, {10, 10}});
    w.Frames(120);
    EXPECT_EQ(w.world.Probe("Canvas/Panel").clicks, beforePause);
    w.world.engine.ApplicationPauseEvent.Raise(false);
    w.Frames(120);
    EXPECT_GT(w.world.Probe("Canvas/Panel").clicks, beforePause);
}

}  // namespace
}  // namespace teller
