// The store committing on its writer thread: reads see writes at once, the file gets them in
// batches, a failure reaches the save status on the main thread only, and a kill at any moment
// never leaves the file below what the writer had confirmed.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/services/StoredAnalytics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/SaveWriter.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

using ::testing::HasSubstr;

int Stored(const std::filesystem::path& file, const std::string& key) {
    return KeyValueStore(file).GetInt(key, -1);
}

// Writes made while the writer is busy wait for one commit; one made while that commit runs,
// after it took its batch, gets a commit of its own instead of waiting for a later write.
TEST(SaveWriterCoalesced, WritesGatherWhileTheWriterIsBusyAndNoneIsLeftBehind) {
    SaveWriter writer;
    SaveWriter::Coalesced<std::vector<int>> pending;
    std::vector<std::vector<int>> commits;
    std::promise<void> took, added;
    pending.PostOn(writer, &pending, [&] {
        commits.push_back(pending.Take());
        if (commits.size() == 1) {
            took.set_value();
            added.get_future().wait();
        }
    });
    std::promise<void> release;
    writer.Post(&pending, [busy = release.get_future().share()] { busy.wait(); });
    for (int i = 1; i <= 3; ++i)
        pending.Add([i](std::vector<int>& batch) { batch.push_back(i); });
    release.set_value();

    took.get_future().wait();
    pending.Add([](std::vector<int>& batch) { batch.push_back(4); });
    added.set_value();
    writer.WaitIdle();
    EXPECT_EQ(commits, (std::vector<std::vector<int>>{{1, 2, 3}, {4}}));
    EXPECT_EQ(writer.jobsRun(), 3u) << "the busy job and one commit for each batch";
}

TEST(BackgroundStore, ReadsSeeEveryWriteAtOnceAndTheFileHasThemOnceFlushed) {
    fixture::TempFolder folder;
    const auto file = folder / "teller.db";
    KeyValueStore(file).SetInt("kept", 5);
    SaveWriter writer;
    KeyValueStore store(file);
    store.CommitOn(writer);
    EXPECT_EQ(store.GetInt("kept"), 5) << "what the file held is read at the start";

    store.SetInt("a", 1);
    store.SetInt("b", 2);
    store.DeleteAll();
    store.SetInt("a", 3);
    store.SetInt("a", 4);
    EXPECT_EQ(store.GetInt("a"), 4);
    EXPECT_FALSE(store.HasKey("b"));
    EXPECT_FALSE(store.HasKey("kept"));
    EXPECT_TRUE(store.hasUnconfirmedWrites());

    writer.Flush();
    EXPECT_FALSE(store.hasUnconfirmedWrites());
    EXPECT_EQ(store.DurableInt("a"), 4);
    EXPECT_EQ((KeyValueStore(file).Entries()), (std::map<std::string, int>{{"a", 4}}));
}

TEST(BackgroundStore, AnalyticsEventsAreCommittedOnTheWriterInOrder) {
    fixture::TempFolder folder;
    const auto file = folder / "teller.db";
    SaveWriter writer;
    KeyValueStore store(file);
    StoredAnalytics analytics(file);
    store.CommitOn(writer);
    analytics.CommitOn(writer);
    for (int i = 0; i < 5; ++i) {
        analytics.DesignEvent("ID check", static_cast<float>(i));
        store.SetInt("MONEY", i);
    }
    writer.Flush();
    Database database(file);
    Statement rows = database.Prepare("SELECT value FROM analytics_events ORDER BY id");
    std::vector<double> values;
    while (rows.Step())
        values.push_back(rows.ColumnReal(0));
    EXPECT_EQ(values, (std::vector<double>{0, 1, 2, 3, 4}));
    EXPECT_EQ(Stored(file, "MONEY"), 4);
}

// Makes every write of prefs fail the way a full disk does, until Clear().
class FullDisk {
public:
    explicit FullDisk(const std::filesystem::path& file) : database_(file) {
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            database_.Exec(std::string("CREATE TRIGGER full_") + op + " BEFORE " + op +
                           " ON prefs BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    void Clear() {
        for (const char* op : {"INSERT", "UPDATE", "DELETE"})
            database_.Exec(std::string("DROP TRIGGER full_") + op);
    }

private:
    Database database_;
};

TEST(BackgroundStore, AFailedCommitReachesTheSaveStatusOnTheMainThreadAndItsRetryLandsIt) {
    struct Spoil {
        std::function<void()> undo;
    };
    const struct {
        const char* name;
        std::function<Spoil(const std::filesystem::path&)> spoil;
        const char* message;
        bool fileChanged;
    } cases[] = {
        {"disk full",
         [](const std::filesystem::path& file) {
             auto full = std::make_shared<FullDisk>(file);
             return Spoil{[full] { full->Clear(); }};
         },
         "Progress cannot be saved: ", false},
        // A sync tool moved another file over it: nothing is written until it is back.
        {"file moved away",
         [](const std::filesystem::path& file) {
             const auto aside = file.string() + ".aside";
             std::filesystem::rename(file, aside);
             fixture::WriteFile(file, "");
             return Spoil{[file, aside] { std::filesystem::rename(aside, file); }};
         },
         "The save file was changed by another program: ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::TempFolder folder;
        const auto file = folder / "teller.db";
        KeyValueStore(file).SetInt("MONEY", 100);
        SaveWriter writer;
        SaveStatus status;
        std::vector<std::thread::id> reportedOn;
        status.SetErrorWriter(
            [&](const std::string&) { reportedOn.push_back(std::this_thread::get_id()); });
        KeyValueStore store(file);
        store.SetSaveStatus(&status);
        store.CommitOn(writer);
        int changes = 0;
        const Subscription counting = store.CommitStateChanged.Add([&] { ++changes; });

        Spoil spoiled = c.spoil(file);
        store.SetInt("MONEY", 140);
        EXPECT_EQ(store.GetInt("MONEY"), 140) << "the read sees the write at once";
        writer.WaitIdle();
        EXPECT_FALSE(status.hasProblem()) << "reported by the main thread only";
        writer.Deliver();
        ASSERT_TRUE(status.hasProblem());
        EXPECT_THAT(status.message(), ::testing::StartsWith(c.message));
        EXPECT_EQ(status.fileChanged(), c.fileChanged);
        EXPECT_EQ(reportedOn, std::vector<std::thread::id>{std::this_thread::get_id()});
        EXPECT_TRUE(store.failing());
        EXPECT_EQ(store.DurableInt("MONEY"), 100);
        EXPECT_EQ(changes, 1);

        // A later write while it fails goes with the failed one; the retry answers later.
        store.SetInt("LEVELS", 2);
        EXPECT_FALSE(status.Retry());
        EXPECT_TRUE(status.retrying());
        writer.Flush();
        EXPECT_FALSE(status.retrying());
        EXPECT_TRUE(status.hasProblem()) << "still spoiled";
        EXPECT_EQ(reportedOn.size(), 1u) << "one report per problem";

        spoiled.undo();
        status.Retry();
        writer.Flush();
        EXPECT_FALSE(status.hasProblem());
        EXPECT_FALSE(store.failing());
        EXPECT_EQ(changes, 2);
        EXPECT_EQ(Stored(file, "MONEY"), 140);
        EXPECT_EQ(Stored(file, "LEVELS"), 2);
    }
}

// The child: counts on from what it finds, and reports each value the writer has confirmed as
// committed. It stops by itself once its reader is gone.
void CountThroughTheWriterUntilKilled(const std::filesystem::path& file, int reportTo) {
    SaveWriter writer;
    KeyValueStore store(file);
    store.CommitOn(writer);
    int value = store.GetInt("count");
    int reported = value;
    while (true) {
        store.SetInt("count", ++value);
        writer.Deliver();
        const int durable = store.DurableInt("count");
        if (durable != reported) {
            reported = durable;
            if (write(reportTo, &reported, sizeof reported) != sizeof reported)
                _exit(0);
        }
        // Coalesced writes, a few at a time: the thread gets to commit some of them.
        if (value % 64 == 0)
            std::this_thread::yield();
    }
}

TEST(BackgroundStoreCrash, AKillAtAnyMomentLeavesTheFileWholeAndNotBelowWhatWasConfirmed) {
    fixture::TempFolder folder;
    const std::filesystem::path file = folder / "teller.db";
    KeyValueStore(file).SetInt("count", 0);
    std::mt19937 random(20261225);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 40);
    int confirmed = 0;
    for (int round = 0; round < 15; ++round) {
        fixture::ChildProcess child(
            [&file](int reportTo) { CountThroughTheWriterUntilKilled(file, reportTo); });
        // Killed after a number of confirmations: anywhere in a commit, or between two.
        const int wanted = reportsBeforeKill(random);
        int reports = 0;
        for (std::optional<int> value; reports < wanted && (value = child.NextInt()); ++reports)
            confirmed = *value;
        const int status = child.Kill();
        ASSERT_TRUE(WIFSIGNALED(status))
            << "round " << round << ": the counter stopped with " << WEXITSTATUS(status);
        ASSERT_EQ(reports, wanted) << "round " << round;
        // What it confirmed while the kill was on its way counts too.
        while (const std::optional<int> value = child.NextInt())
            confirmed = *value;

        const int stored = Stored(file, "count");
        EXPECT_GE(stored, confirmed) << "round " << round;
        Database database(file);
        Statement check = database.Prepare("PRAGMA integrity_check");
        ASSERT_TRUE(check.Step());
        EXPECT_EQ(check.ColumnText(0), "ok") << "round " << round;
        confirmed = stored;
    }
    EXPECT_GT(confirmed, 0);
}

}  // namespace
}  // namespace teller
