#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <random>
#include <thread>

#include "platform/store/KeyValueStore.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

// The child: continues the count from what it finds and reports each value once its write has
// returned, until it is killed.
void CountCommittingEachWrite(const std::filesystem::path& file, int reportTo) {
    KeyValueStore store(file);
    for (int value = store.GetInt("count");;) {
        store.SetInt("count", ++value);
        if (write(reportTo, &value, sizeof value) != sizeof value)
            _exit(2);
    }
}

TEST(KeyValueStoreCrash, AKilledWriterLeavesEveryReportedValueCommitted) {
    fixture::TempFolder folder;
    const std::filesystem::path file = folder / "teller.db";
    std::mt19937 random(20240611);
    // A random moment, not a count of reports: a kill right after a report would always land at
    // the same point of the next write.
    std::uniform_int_distribution<int> killAfterMs(0, 250);
    int committed = 0;
    int rounds = 20;

    for (int round = 0; round < rounds; ++round) {
        fixture::ChildProcess child(
            [&file](int reportTo) { CountCommittingEachWrite(file, reportTo); });
        std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs(random)));
        const int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the writer failed with " << WEXITSTATUS(status);
        int reported = committed;
        while (const std::optional<int> value = child.NextInt())
            reported = *value;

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
