// The game binary as a player or a script meets it: what it refuses at start, and with which
// words and exit code.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "TestPaths.h"
#include "app/TellerProcess.h"
#include "platform/services/StoredAnalytics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreTestSupport.h"  // tests/platform/store

namespace teller {
namespace {

using ::testing::HasSubstr;

using fixture::ProcessRun;

ProcessRun HeadlessTeller(const std::string& arguments) {
    return fixture::RunTeller("--headless " + arguments);
}

// A save folder set up already (opening it takes no write lock) whose file another program holds
// the write lock of until Free().
struct LockedSaveFolder {
    LockedSaveFolder() {
        std::filesystem::create_directories(folder / "data");
        {
            KeyValueStore store(file);
            StoredAnalytics analytics(file);
        }
        other = std::make_unique<Database>(file);
        lock = std::make_unique<Transaction>(*other);
    }
    void Free() {
        lock.reset();
        other.reset();
    }
    // The game headless on this folder, playing `script` (written beside it).
    std::vector<std::string> Play(const std::string& script, const std::string& text) const {
        fixture::WriteFile(folder / script, text);
        return {"--headless", "--data-dir", (folder / "data").string(), "--play",
                (folder / script).string()};
    }

    fixture::TempFolder folder;
    const std::filesystem::path file = folder / "data" / "teller.db";
    std::unique_ptr<Database> other;
    std::unique_ptr<Transaction> lock;
};

// Up to the catch of a fake: the denial pays.
constexpr const char* kCatchAFake =
    "set ClientBehaviour.chanceOfShowingFakeID = 1\n"
    "tap StartUI.startButton\n"
    "until IDCheckUI.isUIEnabled == true\n"
    "tap IDCheckUI.denyButton\n";

TEST(GameProcess, RefusesWhatItCannotPlayWithOneLineAndExitCode1) {
    fixture::TempFolder folder;
    const std::string data = " --data-dir " + (folder / "data").string();
    fixture::WriteFile(folder / "typo.play",
                       "tap StartUI.startButton\nexpect Wallet..Money == 0\n");
    fixture::WriteFile(folder / "forever.play", "wait 1000000000\n");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fixture::WriteFile(folder / "huge.play", std::string((1 << 20) + 1, '#'));
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"--play " + folder.path().string() + data,
         "play: cannot read play script " + folder.path().string() + ": it is a folder"},
        {"--play " + (folder / "none.play").string() + data, ": no such file"},
        // Devices and pipes have no end: refused before anything is read from them.
        {"--play /dev/zero" + data,
         "play: cannot read play script /dev/zero: it is not a regular file"},
        {"--play " + (folder / "fifo").string() + data, "fifo: it is not a regular file"},
        {"--play " + (folder / "huge.play").string() + data,
         "huge.play: it is larger than 1048576 bytes"},
        {"--play " + (folder / "typo.play").string() + data,
         "play: line 2: expect: \"Wallet..Money\" is not a path"},
        {"--play " + (folder / "forever.play").string() + data,
         "play: line 1: wait: 1000000000 s is longer than the 3600 s a script may wait"},
    };
    for (const auto& c : cases) {
        const ProcessRun run = HeadlessTeller(c.arguments);
        EXPECT_EQ(run.exitCode, 1) << c.arguments << "\n" << run.output;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.arguments;
        EXPECT_THAT(run.output, ::testing::Not(HasSubstr("play: ok")));
    }
}

TEST(GameProcess, ASecondCopyOnTheSameDataFolderIsRefused) {
    fixture::TempFolder folder;
    const std::string data = (folder / "data").string();
    const pid_t first = fork();
    if (first == 0) {
        execl(TELLER_BINARY, TELLER_BINARY, "--headless", "--data-dir", data.c_str(), "--frames",
              "100000000", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The first copy holds the lock once its folder and database are there.
    for (int i = 0; i < 500 && !std::filesystem::exists(folder / "data" / "teller.lock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const ProcessRun second = HeadlessTeller("--data-dir " + data + " --frames 10");
    kill(first, SIGTERM);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_EQ(second.exitCode, 1) << second.output;
    EXPECT_THAT(second.output,
                HasSubstr("save-data folder '" + data + "' is in use by another copy of Teller"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 143) << "the first copy plays on";
}

// Ctrl+C or a service manager ends a run cleanly: the game's state is on disk and the exit code
// says which signal ended it.
TEST(GameProcess, SigtermAndSigintEndARunWithItsProgressSaved) {
    for (const int signal : {SIGTERM, SIGINT}) {
        fixture::TempFolder folder;
        const std::string data = (folder / "data").string();
        const pid_t game = fork();
        if (game == 0) {
            execl(TELLER_BINARY, TELLER_BINARY, "--headless", "--data-dir", data.c_str(),
                  "--autoplay", "--levels", "100000", static_cast<char*>(nullptr));
            _exit(127);
        }
        // Once the bot has earned something, the run is well under way.
        const auto file = folder / "data" / "teller.db";
        for (int i = 0; i < 6000; ++i) {
            if (std::filesystem::exists(folder / "data" / "teller.lock") &&
                std::filesystem::exists(file)) {
                try {
                    if (KeyValueStore(file).GetInt("MONEY", 0) > 0)
                        break;
                } catch (const StoreError&) {
                    // Not set up yet, or busy for a moment.
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(game, signal);
        int status = 0;
        waitpid(game, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << signal;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        // The money may be back to 0 by the time the signal lands (a refused client pays it
        // back, and the bot plays on meanwhile): what counts is that the state is on disk.
        KeyValueStore reopened(file);
        EXPECT_GE(reopened.GetInt("MONEY", -1), 0);
    }
}

// Another program holds the save file's write lock: the catch's payment cannot be written, the
// player is told so and retries, and the money lands once the file is free. The lock is let go
// when the game says it could not save, whatever time that took. On a disk slow to sync, the
// retry's commit outlasts many headless frames; the panel still waits for its answer.
TEST(GameProcess, ASaveThatCannotBeWrittenIsShownAndRetried) {
    // The leak check cannot run under a tracer; the rest of a sanitizer build's checks do.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const std::string untracedChecksOnly =
        "ASAN_OPTIONS=" + std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0";
    const struct {
        const char* disk;
        std::vector<std::string> launcher;
    } cases[] = {
        {"as it is", {}},
        {"a quarter of a second per sync",
         {"env", untracedChecksOnly, "strace", "-f", "-qq", "-o", "/dev/null", "-e",
          "trace=fsync,fdatasync", "-e", "inject=fsync,fdatasync:delay_exit=250000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.disk);
        if (!c.launcher.empty() && std::system("strace -qq -o /dev/null true") != 0) {
            ADD_FAILURE() << "strace cannot trace here; scripts/deps installs it";
            continue;
        }
        LockedSaveFolder save;
        fixture::RunningTeller game(
            save.Play("save.play", std::string(kCatchAFake) +
                                       "until SaveProblemUI.isUIEnabled == true\n"
                                       "expect Wallet.Money == 0\n"
                                       "expect CopsGrabCriminalUI.isUIEnabled == true\n"
                                       "tap SaveProblemUI.retryButton\n"
                                       "until SaveProblemUI.isUIEnabled == false\n"
                                       "expect Wallet.Money == 40\n"
                                       "tap CopsGrabCriminalUI.nextLevelButton\n"
                                       "until IDCheckUI.isUIEnabled == true\n"),
            c.launcher);
        const std::string message = "Progress cannot be saved: save file '" + save.file.string() +
                                    "' is in use by another program";
        EXPECT_TRUE(game.WaitFor(message)) << game.output();
        // Free while the retry waits for the lock, or before it starts: it lands either way.
        save.Free();
        EXPECT_EQ(game.Wait(), 0) << game.output();
        EXPECT_THAT(game.output(), HasSubstr("play: ok"));
        EXPECT_EQ(KeyValueStore(save.file).GetInt("MONEY"), 40);
    }
}

// A run that ends while a commit waits for the file waits for it, and says whether it landed.
TEST(GameProcess, AnEndedRunWaitsForItsLastCommitAndSaysIfItFailed) {
    const struct {
        bool freeTheFile;
        const char* says;
        int money;
    } cases[] = {
        {true, "teller: stopped by SIGTERM; progress is saved", 40},
        {false, "teller: stopped by SIGTERM; Progress cannot be saved: ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        LockedSaveFolder save;
        // The catch pays, and the script waits on while the payment waits for the file.
        fixture::RunningTeller game(save.Play(
            "pay.play", std::string(kCatchAFake) + "until CopsGrabCriminalUI.isUIEnabled == true\n"
                                                   "print Wallet.Money\n"
                                                   "wait 3000\n"));
        ASSERT_TRUE(game.WaitFor("Wallet.Money = 40\n")) << game.output();
        game.Signal(SIGTERM);
        if (c.freeTheFile)
            save.Free();
        EXPECT_EQ(game.Wait(), 143) << game.output();
        EXPECT_THAT(game.output(), HasSubstr(c.says));
        save.Free();
        EXPECT_EQ(KeyValueStore(save.file).GetInt("MONEY"), c.money);
    }
}

TEST(GameProcess, TheBotPlaysLevelsThroughThePanelsAndKeepsTheBooks) {
    fixture::TempFolder folder;
    const std::string data = " --data-dir " + (folder / "data").string();
    const ProcessRun run = HeadlessTeller("--autoplay --levels 12 --seed 4" + data);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::smatch summary;
    ASSERT_TRUE(std::regex_search(
        run.output, summary,
        std::regex(R"(autoplay: 12 levels \(.*\); money (\d+) \(expected \1\); errors 0;)")))
        << run.output;
    // The money the bot saw is what the next run finds.
    fixture::WriteFile(folder / "money.play", "until scene == \"Game\"\nprint Wallet.Money\n");
    const ProcessRun next = HeadlessTeller("--play " + (folder / "money.play").string() + data);
    EXPECT_THAT(next.output, HasSubstr("Wallet.Money = " + summary[1].str() + "\n"));
}

TEST(GameProcess, BotOptionsAreCheckedBeforeAnythingStarts) {
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"--levels 3", "--levels needs --autoplay"},
        {"--autoplay --levels 0", "--levels needs a whole number above 0"},
        {"--autoplay --play x.play", "--autoplay and --play both drive the game"},
    };
    for (const auto& c : cases) {
        const ProcessRun run = HeadlessTeller(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_THAT(run.output, HasSubstr(c.message)) << c.arguments;
    }
}

}  // namespace
}  // namespace teller
