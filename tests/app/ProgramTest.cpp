// The game as a program on a desktop or phone: its pause, its content check, how it stops on a
// scene it cannot load, and how scripts wait while game time stands still.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "app/Game.h"
#include "app/Pause.h"
#include "app/TellerProcess.h"
#include "platform/audio/Audio.h"
#include "platform/input/InputSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/store/StoreTestSupport.h"  // tests/platform/store
#include "platform/world/SceneManager.h"

namespace teller {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

using fixture::ProcessRun;

ProcessRun TellerRun(const std::string& arguments) {
    return fixture::RunTeller(arguments);
}

std::filesystem::path SourceAssets() {
    return std::filesystem::path(TELLER_TEST_DATA) / ".." / ".." / "assets";
}

// A copy of the game's assets to break.
std::filesystem::path CopyAssets(const fixture::TempFolder& folder) {
    const auto to = folder / "assets";
    std::filesystem::copy(SourceAssets(), to, std::filesystem::copy_options::recursive);
    return to;
}

std::vector<std::string> LinesWith(const std::string& output, const std::string& fragment) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(fragment) != std::string::npos)
            lines.push_back(line);
    return lines;
}

// The window leaving the player freezes the game where it stands until RESUME; the walk-in of
// the first client then goes on from that point.
TEST(Pause, FocusLostFreezesTheGameUnderThePanelUntilResume) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "pause.play", R"(until scene == "Game"
tap StartUI.startButton
wait 0.6
focus lost
expect timeScale == 0
print DoorOpener.leftDoor.localPosition.x
wait 2 real
print DoorOpener.leftDoor.localPosition.x
expect timeScale == 0
focus gained
expect timeScale == 0
tap PausePanel.resumeButton
until timeScale == 1 within 1
wait 0.5
print DoorOpener.leftDoor.localPosition.x
until IDCheckUI.isUIEnabled == true
)");
    const ProcessRun run = TellerRun("--headless --data-dir " + (folder / "data").string() +
                                     " --play " + (folder / "pause.play").string());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto door = LinesWith(run.output, "DoorOpener.leftDoor.localPosition.x = ");
    ASSERT_EQ(door.size(), 3u) << run.output;
    EXPECT_EQ(door[0], door[1]) << "nothing moves while paused";
    EXPECT_NE(door[1], door[2]) << "the door moves on after RESUME";
}

// An until that waits on frozen game time ends by its real-time limit instead of never.
TEST(PlayScript, WithinEndsAWaitOnFrozenTimeAndTimeScaleCanBeSet) {
    fixture::TempFolder folder;
    fixture::WriteFile(folder / "frozen.play", R"(until scene == "Game"
set timeScale = 0.5
expect timeScale == 0.5
set timeScale = 0
until Wallet.Money == 999 within 2
)");
    const ProcessRun run = TellerRun("--headless --data-dir " + (folder / "data").string() +
                                     " --play " + (folder / "frozen.play").string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output,
                HasSubstr("play: line 5: until Wallet.Money == 999 timed out after 2 s"));
}

// Every broken piece is found in one run, one line each, with its file (and object and field
// where it has them).
TEST(ContentCheck, ABrokenTreeGetsOneLinePerProblemAndExitCode1) {
    fixture::TempFolder folder;
    const auto assets = CopyAssets(folder);
    ASSERT_EQ(TellerRun("--check --assets " + assets.string()).exitCode, 0) << "the copy is sound";

    // A template no scene lists, a scene, a material, a sound, an animator, a level list.
    fixture::WriteFile(assets / "templates" / "Stray.template.json",
                       R"({"components": [{"type": "NoSuchComponent"}]})");
    fixture::WriteFile(assets / "scenes" / "ShellLevel2.scene.json", "{ not json");
    fixture::WriteFile(assets / "materials" / "Paper.material.json", R"({"color": "purple"})");
    fixture::WriteFile(assets / "sounds" / "KeyClick.wav", "RIFF");
    fixture::WriteFile(assets / "shell" / "animation" / "pop.animator.json", "[]");
    fixture::WriteFile(assets / "scenes" / "ShellLevel4.json", "{}");
    fixture::WriteFile(assets / "shell" / "Levels.levels.json",
                       R"({"NameScene": ["ShellLevel1", "NoSuchLevel"]})");
    // A template placed by a scene is judged there, once; one placed only by itself is read
    // alone, so its cycle is not missed.
    fixture::WriteFile(assets / "scenes" / "Placing.scene.json",
                       R"({"objects": [{"instance": "Cracked"}]})");
    fixture::WriteFile(
        assets / "templates" / "Cracked.template.json",
        R"({"children": [{"name": "Box", "components": [{"type": "NoSuchPart"}]}]})");
    fixture::WriteFile(assets / "templates" / "Ring.template.json",
                       R"({"children": [{"instance": "Ring"}]})");
    const ProcessRun run = TellerRun("--check --assets " + assets.string());
    EXPECT_EQ(run.exitCode, 1);
    const std::string shown = assets.string();
    for (const std::string file :
         {"/templates/Stray.template.json", "/scenes/ShellLevel2.scene.json",
          "/materials/Paper.material.json", "/sounds/KeyClick.wav",
          "/shell/animation/pop.animator.json", "/shell/Levels.levels.json: NameScene[1]",
          "/scenes/ShellLevel4.json: not a scene (NAME.scene.json)",
          "/templates/Cracked.template.json: Cracked/Box: unknown component type \"NoSuchPart\"",
          "/templates/Ring.template.json: Ring: instance: templates place each other in a "
          "cycle: Ring -> Ring"})
        EXPECT_THAT(LinesWith(run.output, shown + file), Not(::testing::IsEmpty())) << file << "\n"
                                                                                    << run.output;
    EXPECT_THAT(run.output, HasSubstr("NoSuchComponent"));
    EXPECT_THAT(run.output, HasSubstr("no scene \"NoSuchLevel\""));
    // The game scene uses the broken sound and material too: each is still one line.
    EXPECT_EQ(LinesWith(run.output, "KeyClick.wav").size(), 1u) << run.output;
    EXPECT_EQ(LinesWith(run.output, "Paper.material.json").size(), 1u) << run.output;
    EXPECT_EQ(LinesWith(run.output, "Cracked.template.json").size(), 1u) << run.output;
    EXPECT_THAT(run.output, HasSubstr("check: 9 problems in " + shown + "\n"));
}

TEST(ContentCheck, AMissingTreeIsAProblemToo) {
    const ProcessRun run = TellerRun("--check --assets /nonexistent/assets");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_THAT(run.output, HasSubstr("/nonexistent/assets: not a folder of assets"));
}

// A level the shell moves to that cannot be loaded stops the game with its message, instead of
// leaving it spinning on the scene before.
TEST(SceneFailure, ALevelThatCannotLoadDuringPlayStopsAHeadlessRun) {
    fixture::TempFolder folder;
    const auto assets = CopyAssets(folder);
    fixture::WriteFile(assets / "scenes" / "ShellLevel1.scene.json", R"({"name": 3})");
    const ProcessRun run = TellerRun("--headless --frames 600 --scene ShellStart --data-dir " +
                                     (folder / "data").string() + " --assets " + assets.string());
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_THAT(run.output, HasSubstr("teller: loading scene \"ShellLevel1\" failed: "));
}

TEST(Program, VersionAndOptionMistakes) {
    const ProcessRun version = TellerRun("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_TRUE(std::regex_match(version.output, std::regex("teller [0-9]+\\.[0-9]+\\.[0-9]+\n")))
        << version.output;
    const ProcessRun twice = TellerRun("--headless --frames=1 --frames 2");
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.output, "teller: --frames is given twice\ntry 'teller --help'\n");
}

// The log level reaches the game's log from its first line on.
TEST(Program, TheLogLevelChoosesTheLinesThatReachTheLog) {
    fixture::TempFolder folder;
    const std::string run = "--headless --frames 3 --data-dir " + (folder / "data").string();
    EXPECT_THAT(TellerRun(run).output, Not(HasSubstr("debug: assets: ")));
    EXPECT_THAT(TellerRun(run + " --log-level=debug").output, HasSubstr("debug: assets: "));
}

// The game headless in this process, with its save data in a folder of its own and its output
// kept.
struct HeadlessGameInProcess {
    static Options HeadlessIn(const fixture::TempFolder& folder) {
        Options options;
        options.headless = true;
        options.dataDir = (folder / "data").string();
        return options;
    }

    fixture::TempFolder folder;
    Options options = HeadlessIn(folder);
    std::ostringstream out;
    GameSession session{options, out, out};
};

// In process: the keys and the sound. Escape (the back key) opens the panel and closes it.
TEST(Pause, EscapePausesTheGameAndItsSoundsAndEscapeResumes) {
    HeadlessGameInProcess game;
    ASSERT_TRUE(game.session.ready()) << game.out.str();
    GameSession& session = game.session;
    Engine& engine = session.engine();
    for (int i = 0; i < 5; ++i)
        session.Frame();
    std::vector<bool> pauses;
    const Subscription watch =
        engine.ApplicationPauseEvent.Add([&pauses](bool paused) { pauses.push_back(paused); });
    auto escape = [&] {
        engine.RequireSystem<InputSystem>().PushKey(KeyEvent::FromCharacter(U'\x1B'));
        session.Frame();
    };

    escape();
    EXPECT_TRUE(session.pause().paused());
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
    EXPECT_TRUE(engine.RequireSystem<Audio>().mixer().paused());
    ASSERT_NE(engine.activeScene(), nullptr);
    EXPECT_NE(engine.activeScene()->FindComponent<PausePanel>(false), nullptr);

    escape();
    session.Frame();  // the panel goes at the end of a frame
    EXPECT_FALSE(session.pause().paused());
    EXPECT_EQ(engine.time().timeScale(), 1.0f);
    EXPECT_FALSE(engine.RequireSystem<Audio>().mixer().paused());
    EXPECT_EQ(engine.activeScene()->FindComponent<PausePanel>(false), nullptr);
    EXPECT_EQ(pauses, (std::vector<bool>{true, false}));
}

// A game that had stopped time itself (the level shell between levels) keeps it stopped after a
// pause, and a pause survives a change of scene.
TEST(Pause, ResumeGivesBackTheTimeScaleOfBeforeAndThePanelFollowsANewScene) {
    HeadlessGameInProcess game;
    ASSERT_TRUE(game.session.ready()) << game.out.str();
    GameSession& session = game.session;
    Engine& engine = session.engine();
    session.Frame();
    engine.time().SetTimeScale(0);
    engine.ApplicationFocusEvent.Raise(false);
    session.scenes().LoadScene("Game");
    ASSERT_NE(engine.activeScene()->FindComponent<PausePanel>(false), nullptr);
    session.pause().Resume();
    EXPECT_EQ(engine.time().timeScale(), 0.0f);
}

}  // namespace
}  // namespace teller
