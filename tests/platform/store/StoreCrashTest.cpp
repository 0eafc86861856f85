#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

using namespace std::chrono_literals;

// The child: continues the count from what it finds and reports each value once its write has
// returned. It stops by itself if nobody kills it.
[[noreturn]] void CountUntilKilled(const std::filesystem::path& file, int reportTo) {
    try {
        KeyValueStore store(file);
        int value = store.GetInt("count");
        const auto stop = std::chrono::steady_clock::now() + 400ms;
        while (std::chrono::steady_clock::now() < stop) {
            store.SetInt("count", ++value);
            if (write(reportTo, &value, sizeof value) != sizeof value)
                _exit(2);
        }
        _exit(0);
    } catch (...) {
        _exit(3);
    }
}

TEST(KeyValueStoreCrash, AKilledWriterLeavesEveryReportedValueCommitted) {
    fixture::TempFolder folder;
    const std::filesystem::path file = folder / "teller.db";
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> killAfterMs(0, 250);
    int committed = 0;
    int rounds = 20;

    for (int round = 0; round < rounds; ++round) {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(channel[0]);
            CountUntilKilled(file, channel[1]);
        }
        close(channel[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0)
            << "round " << round << ": the writer failed with " << WEXITSTATUS(status);

        int reported = committed;
        for (int value; read(channel[0], &value, sizeof value) == sizeof value;)
            reported = value;
        close(channel[0]);

        KeyValueStore store(file);
        const int stored = store.GetInt("count");
        // The child may have committed one more value than it managed to report.
        EXPECT_GE(stored, reported) << "round " << round;
        EXPECT_LE(stored, reported + 1) << "round " << round;
        committed = stored;
    }
    EXPECT_GT(committed, 0) << "no round got to write";

    Database database(file);
    Statement check = database.Prepare("PRAGMA integrity_check");
    ASSERT_TRUE(check.Step());
    EXPECT_EQ(check.ColumnText(0), "ok");
}

}  // namespace
}  // namespace teller
