/*
 * Covers the path from a stored level number to a scene, and the haptics, events and time scale of
 * a level's start, win and loss. Each fixture test gets its own ShellWorld, where time moves only
 * when the test runs frames of a sixtieth of a second, so delays are counted in frames. Loads are
 * followed by a frame before the active scene's name is read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "shell/ShellWorld.h"

namespace teller {
namespace {

TEST(LevelLoaderTest, LevelsWrapRoundTheSceneList) {
    LevelLoader loader;
    loader.NameScene = {"A", "B", "C"};
    // Levels count from one, so level 4 is index 3, which wraps to 0 over three scenes. Level 0 is
    // index -1 and must wrap up to 2, where C++'s % alone would leave it negative.
    const struct {
        int level, index;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 0}, {5, 1}, {7, 0}, {0, 2}, {-1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(loader.SceneIndexOfLevel(c.level), c.index) << "level " << c.level;
    // A remainder by the list's size would divide by zero here, so the empty list needs an answer
    // of its own.
    loader.NameScene.clear();
    EXPECT_EQ(loader.SceneIndexOfLevel(1), -1) << "an empty list names no scene";
}

class LevelShell : public ::testing::Test {
protected:
    // The default of 0 stands for a missing key, which keeps it apart from a stored level 1.
    int NumLevel() const { return w.store.GetInt("NumLevel", 0); }
    fixture::ShellWorld w;
};

TEST_F(LevelShell, AFreshInstallationStartsAtLevelOneAndEachNextLevelWrapsRound) {
    w.engine.log().SetLevel(LogLevel::Debug);  // the level numbers are debug lines
    w.loader->StartGame(w.engine, w.store);
    EXPECT_EQ(NumLevel(), 1);
    w.Frames(1);
    EXPECT_EQ(w.scenes->activeSceneName(), "A");
    std::vector<std::string> played;
    // From level 1 the four steps reach levels 2 to 5, at indices 1, 2, 0 and 1. The number itself
    // keeps growing; only the index wraps.
    for (int i = 0; i < 4; ++i) {
        w.loader->LoadNextLevel(w.engine, w.store);
        w.Frames(1);
        played.push_back(w.scenes->activeSceneName());
    }
    EXPECT_EQ(played, (std::vector<std::string>{"B", "C", "A", "B"}));
    EXPECT_EQ(NumLevel(), 5);
    // Index 0 for the start, then the level numbers left behind.
    for (const char* line : {"0", "1", "2", "3", "4"})
        EXPECT_TRUE(w.logSink->Contains(line)) << line;
}

TEST_F(LevelShell, AStoredLevelResumesInItsScene) {
    // Level 6 is index 5, and 5 mod 3 is 2, the third scene. Resuming must not advance the stored
    // number.
    w.store.SetInt("NumLevel", 6);
    w.loader->StartGame(w.engine, w.store);
    w.Frames(1);
    EXPECT_EQ(w.scenes->activeSceneName(), "C");
    EXPECT_EQ(NumLevel(), 6);
}

TEST_F(LevelShell, AnEmptyListLoadsNothingAndSaysSo) {
    LevelLoader empty;
    empty.StartGame(w.engine, w.store);
    w.Frames(1);
    // "Test" is the scene the ShellWorld constructor opened, so the refused load has left it in
    // place.
    EXPECT_EQ(w.scenes->activeSceneName(), "Test");
    EXPECT_TRUE(w.logSink->Contains("no scene -1"));
}

// A list that cannot play is refused when it is read (the game's data check), naming the file
// and the entry, instead of failing or reloading for ever at run time.
TEST_F(LevelShell, AListThatCannotPlayIsRefusedAtLoad) {
    // Gives the last case a scene that does exist, so it is refused for the LevelStarter inside it
    // and not for being absent.
    w.assets.Write("scenes/Start.scene.json",
                   R"({"name": "Start", "objects": [{"name": "S", "components": [)"
                   R"({"type": "LevelStarter"}]}]})");
    const struct {
        const char* list;
        std::string message;
    } cases[] = {
        {R"({"NameScene": []})", "Bad.levels.json: NameScene: needs at least one scene"},
        {R"({"NameScene": ["A", "Gone"]})", "Bad.levels.json: NameScene[1]: no scene \"Gone\""},
        {R"({"NameScene": ["../A"]})",
         "Bad.levels.json: NameScene[0]: \"../A\" is not a scene name"},
        {R"({"NameScene": ["A", "Start"]})",
         "Bad.levels.json: NameScene[1]: \"Start\" starts the level list itself"},
    };
    for (const auto& c : cases) {
        w.assets.Write("shell/Bad.levels.json", c.list);
        // Each case reuses one path, so the assets are cleared first and the new text has to be
        // read.
        w.scenes->assets().Clear();
        try {
            w.scenes->assets().Load<LevelLoader>("shell/Bad.levels.json");
            ADD_FAILURE() << c.list << ": accepted";
        } catch (const DataError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << c.list << ": " << e.what();
        }
    }
}

TEST_F(LevelShell, CreatedFrozenThenStartedWithAPulseAndItsEvent) {
    LevelManager& m = w.Manager(1, 1);
    EXPECT_EQ(w.timeScale(), 0);
    int starts = 0;
    const Subscription starting = m.OnLevelStart.Add([&](LevelManager& arg) {
        EXPECT_EQ(&arg, &m);
        ++starts;
    });
    m.LevelStart();
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_EQ(starts, 1);
    // The whole list is compared, so creating the manager must have played no pulse and starting
    // it exactly one.
    EXPECT_EQ(w.haptics.played(), std::vector<HapticPulse>{HapticPulse::Success});
}

// Win and loss: the pulse at once, the event after the delay in game time, then time frozen.
TEST_F(LevelShell, WinAndLossRaiseTheirEventAfterTheirDelayAndFreezeTime) {
    const struct {
        bool win;
        HapticPulse pulse;
    } cases[] = {{true, HapticPulse::Success}, {false, HapticPulse::Failure}};
    for (const auto& c : cases) {
        // A world for each case keeps the first outcome's frozen time and pulses out of the
        // second.
        fixture::ShellWorld world;
        LevelManager& m = world.Manager(0.5f, 0.5f);
        m.LevelStart();
        int won = 0, lost = 0;
        const Subscription winning = m.OnLevelWin.Add([&](LevelManager&) { ++won; });
        const Subscription losing = m.OnLevelLost.Add([&](LevelManager&) { ++lost; });
        c.win ? m.LevelWin() : m.LevelLost();
        EXPECT_EQ(world.haptics.played().back(), c.pulse);
        world.Frames(29);  // 0.48 s
        EXPECT_EQ(won + lost, 0) << "win " << c.win;
        EXPECT_EQ(world.timeScale(), 1) << "the level plays on during the delay";
        // 31 frames make about 0.517 s, past the 0.5 s delay with a frame to spare for float
        // rounding.
        world.Frames(2);
        EXPECT_EQ(won, c.win ? 1 : 0);
        EXPECT_EQ(lost, c.win ? 0 : 1);
        EXPECT_EQ(world.timeScale(), 0);
    }
}

TEST_F(LevelShell, TheDelayStandsStillWhileTimeIsFrozen) {
    LevelManager& m = w.Manager(0.5f, 0.5f);
    int won = 0;
    const Subscription winning = m.OnLevelWin.Add([&](LevelManager&) { ++won; });
    m.LevelWin();  // never started: time frozen
    // Two seconds of frames, four times the delay, yet none of it counts at time scale 0. The
    // pending win is kept and runs its full delay after the start.
    w.Frames(120);
    EXPECT_EQ(won, 0);
    m.LevelStart();
    w.Frames(31);
    EXPECT_EQ(won, 1);
}

// The first delayed event freezes time, so the other one waits until time runs again.
TEST_F(LevelShell, ALossDuringTheWinDelayWaitsForTimeToRunAgain) {
    LevelManager& m = w.Manager(0.5f, 0.5f);
    m.LevelStart();
    int won = 0, lost = 0;
    const Subscription winning = m.OnLevelWin.Add([&](LevelManager&) { ++won; });
    const Subscription losing = m.OnLevelLost.Add([&](LevelManager&) { ++lost; });
    m.LevelWin();
    w.Frames(6);  // 0.1 s
    m.LevelLost();
    // The win fires around frame 30, when the loss has counted only some 24 of its 30 frames. The
    // freeze holds the remaining 6 or so, which the 7 frames after the restart cover.
    w.Frames(60);
    EXPECT_EQ(won, 1);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(w.timeScale(), 0);
    m.LevelStart();
    w.Frames(7);
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(w.timeScale(), 0);
}

TEST_F(LevelShell, RestartReloadsTheActiveSceneAndClearProgressWipesTheStore) {
    w.loader->LoadScene(w.engine, 1);
    w.Frames(1);
    ASSERT_EQ(w.scenes->activeSceneName(), "B");
    LevelManager& m = w.Manager(1, 1);
    const Ref<LevelManager> old(&m);
    w.store.SetInt("MONEY", 70);
    // Level 3 would mean scene C and a wiped store scene A, so ending on B shows that the restart
    // follows the active scene and not the store.
    w.store.SetInt("NumLevel", 3);
    m.ClearProgress();
    EXPECT_FALSE(w.store.HasKey("MONEY"));
    EXPECT_FALSE(w.store.HasKey("NumLevel"));
    m.RestartScene();
    w.Frames(1);
    EXPECT_EQ(w.scenes->activeSceneName(), "B");
    EXPECT_FALSE(old) << "a new copy of the scene, without the old one's objects";
}

}  // namespace
}  // namespace teller
