// The save data against a crash at every single write of a play: the store is opened through a
// test VFS that ends the process at the Nth write, for every N the play makes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/LevelCounter.h"
#include "core/Wallet.h"
#include "platform/services/StoredAnalytics.h"
#include "platform/store/CrashVfs.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

// One visit of the ID check as its panels pay or charge it, with the analytics the stage sends;
// some visits end a level.
enum class Visit { Caught, Missed, Refused, Level };

const std::vector<Visit> play = {Visit::Caught, Visit::Missed,  Visit::Missed,  Visit::Caught,
                                 Visit::Level,  Visit::Refused, Visit::Caught,  Visit::Caught,
                                 Visit::Missed, Visit::Level,   Visit::Refused, Visit::Caught};
// The play runs as two runs of the game on one file: the second loads what the first left.
constexpr std::size_t kSecondRunFrom = 6;

struct Books {
    int money = 0;
    int levels = 0;
};

Books After(Books s, Visit v) {
    switch (v) {
        case Visit::Caught:
            s.money += 40;
            break;
        case Visit::Missed:
            s.money = std::max(0, s.money - 50);
            break;
        case Visit::Refused:
            s.money = std::max(0, s.money - 30);
            break;
        case Visit::Level:
            ++s.levels;
            break;
    }
    return s;
}

struct Message {
    std::int64_t value;
    bool isWriteCount;
};

void Send(int channel, Message m) {
    if (write(channel, &m, sizeof m) != sizeof m)
        _exit(2);
}

// The child: plays the visits, reporting each one once its call has returned (committed).
[[noreturn]] void Play(const std::filesystem::path& file, int channel, std::int64_t crashAt) {
    fixture::InstallCrashVfs(crashAt);
    try {
        for (const auto& [from, to] :
             {std::pair{std::size_t{0}, kSecondRunFrom}, std::pair{kSecondRunFrom, play.size()}}) {
            KeyValueStore store(file);
            StoredAnalytics analytics(file);
            Wallet wallet(store);
            LevelCounter counter(store, analytics);
            for (std::size_t i = from; i < to; ++i) {
                switch (play[i]) {
                    case Visit::Caught:
                        analytics.DesignEvent("Cops grabbed criminal", 0);
                        wallet.AddMoney(40);
                        break;
                    case Visit::Missed:
                        analytics.DesignEvent("ID check", 0.2f);
                        wallet.SpendMoney(50);
                        break;
                    case Visit::Refused:
                        analytics.DesignEvent("ID check", 0.1f);
                        wallet.SpendMoney(30);
                        break;
                    case Visit::Level:
                        counter.CountCompletedLevels(false, Result::Good);
                        break;
                }
                Send(channel, {static_cast<std::int64_t>(i), false});
            }
        }
        Send(channel, {fixture::CrashVfsWrites(), true});
        _exit(0);
    } catch (...) {
        _exit(3);
    }
}

struct Outcome {
    int exitCode = -1;
    std::size_t visitsReported = 0;
    std::int64_t writes = 0;
};

Outcome PlayInChild(const std::filesystem::path& file, std::int64_t crashAt) {
    int channel[2];
    if (pipe(channel) != 0)
        return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Play(file, channel[1], crashAt);
    }
    close(channel[1]);
    Outcome out;
    for (Message m; read(channel[0], &m, sizeof m) == sizeof m;) {
        if (m.isWriteCount)
            out.writes = m.value;
        else
            out.visitsReported = static_cast<std::size_t>(m.value) + 1;
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    out.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(SaveCrash, ACrashAtAnyWriteKeepsTheFileWholeAndTheMoneyAsCommitted) {
    std::vector<Books> expected{Books{}};
    for (Visit v : play)
        expected.push_back(After(expected.back(), v));

    std::int64_t total = 0;
    {
        fixture::TempFolder folder;
        const Outcome whole = PlayInChild(folder / "teller.db", 0);
        ASSERT_EQ(whole.exitCode, 0);
        ASSERT_EQ(whole.visitsReported, play.size());
        total = whole.writes;
        KeyValueStore store(folder / "teller.db");
        EXPECT_EQ(store.GetInt("MONEY"), expected.back().money);
    }
    ASSERT_GT(total, static_cast<std::int64_t>(play.size()));

    for (std::int64_t n = 1; n <= total; ++n) {
        SCOPED_TRACE("crash at write " + std::to_string(n) + " of " + std::to_string(total));
        fixture::TempFolder folder;
        const std::filesystem::path file = folder / "teller.db";
        const Outcome crashed = PlayInChild(file, n);
        ASSERT_EQ(crashed.exitCode, fixture::kCrashExitCode);
        const std::size_t k = crashed.visitsReported;
        ASSERT_LT(k, expected.size());

        // The next run of the game opens the file and goes on from it.
        KeyValueStore store(file);
        {
            Database database(file);
            Statement check = database.Prepare("PRAGMA integrity_check");
            ASSERT_TRUE(check.Step());
            EXPECT_EQ(check.ColumnText(0), "ok");
        }
        const int money = store.GetInt("MONEY");
        const int levels = store.GetInt("LEVELS");
        EXPECT_GE(money, 0);
        // Exactly the last reported visit, or the one in progress that landed just before.
        const Books& reported = expected[k];
        const Books& next = k + 1 < expected.size() ? expected[k + 1] : reported;
        EXPECT_TRUE(money == reported.money || money == next.money)
            << "money " << money << ", reported " << reported.money << ", next " << next.money;
        EXPECT_TRUE(levels == reported.levels || levels == next.levels) << "levels " << levels;
        StoredAnalytics analytics(file);
        Wallet wallet(store);
        wallet.AddMoney(1);
        EXPECT_EQ(KeyValueStore(file).GetInt("MONEY"), money + 1);
    }
}

}  // namespace
}  // namespace teller
