/*
 * Checks that money, level count and analytics agree with the save file, both when writes succeed
 * and when the database refuses them. Tests change a value through Wallet or LevelCounter, then
 * read it back through the store or a newly opened one. Failures are made with SQLite triggers in
 * the same file, and SaveStatus carries the problem, its message and the retry. The two classes
 * differ after a failed save: the wallet goes back to the committed money until the retry lands,
 * while the counter counts on in memory.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "core/GameFixture.h"
#include "core/LevelCounter.h"
#include "core/Wallet.h"
#include "platform/scene/Inspector.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/SaveWriter.h"

namespace teller {
namespace {

using fixture::GameFixture;

TEST(Wallet, StartsAtZeroAndKeepsItsMoneyAcrossRuns) {
    GameFixture f;
    {
        Wallet wallet(f.store);
        EXPECT_EQ(wallet.Money(), 0);
        wallet.AddMoney(70);
    }
    // A second store on the same file, so the 70 has to come from disk and not from the first
    // store's memory.
    KeyValueStore reopened(f.folder / "teller.db");
    Wallet again(reopened);
    EXPECT_EQ(again.Money(), 70);
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(reopened.GetInt("MONEY", -1), 70);
}

// In the table, 30 - 50 stops at 0, spending 0 still announces the unchanged 10, and spending -5
// raises 5 to 10.
TEST(Wallet, SpendingNeverGoesBelowZeroAndAlwaysAnnounces) {
    const struct {
        int start, spend, expected;
    } cases[] = {{0, 50, 0}, {30, 50, 0}, {80, 50, 30}, {10, 0, 10}, {5, -5, 10}};
    for (const auto& c : cases) {
        GameFixture f;
        f.store.SetInt("MONEY", c.start);
        Wallet wallet(f.store);
        std::vector<int> announced;
        const Subscription announcing =
            wallet.MoneyAmountChangedEvent.Add([&](int m) { announced.push_back(m); });
        wallet.SpendMoney(c.spend);
        EXPECT_EQ(wallet.Money(), c.expected) << c.start << " - " << c.spend;
        // Compares the whole list, so a missing announcement fails as much as a doubled one.
        EXPECT_EQ(announced, std::vector<int>{c.expected});
        EXPECT_EQ(f.store.GetInt("MONEY", -1), c.expected);
    }
}

TEST(Wallet, AddingIsUnboundedBelowButDoesNotWrapAround) {
    GameFixture f;
    Wallet wallet(f.store);
    wallet.AddMoney(-20);
    EXPECT_EQ(wallet.Money(), -20) << "a negative amount may leave the wallet below zero";
    // -20 plus the largest int is 2147483627, which still fits; the 100 added next would pass
    // 2147483647 and is held there.
    wallet.AddMoney(std::numeric_limits<int>::max());
    wallet.AddMoney(100);
    EXPECT_EQ(wallet.Money(), std::numeric_limits<int>::max());
    // Subtracting the smallest int would overflow upwards, so the money must stay at the largest
    // int.
    wallet.SpendMoney(std::numeric_limits<int>::min());
    EXPECT_EQ(wallet.Money(), std::numeric_limits<int>::max());
}

TEST(LevelCounter, CountsEveryLevelAndReportsCompletionOrFailure) {
    GameFixture f;
    LevelCounter counter(f.store, f.analytics);
    EXPECT_EQ(counter.CompletedLevels(), 0);
    counter.CountCompletedLevels(false, Result::Good);
    counter.CountCompletedLevels(true, Result::NoResult);
    counter.CountCompletedLevels(false, Result::Bad);
    counter.CountCompletedLevels(false, Result::Medium);
    EXPECT_EQ(counter.CompletedLevels(), 4);
    EXPECT_EQ(f.store.GetInt("LEVELS", 0), 4);

    const auto rows = f.Rows();
    // Each count gives a progression row named by the new level number, then a design row named by
    // the result. The failed level with NoResult has no design row, so four counts give seven
    // rows.
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"progression", "complete", "1"}, {"design", "", "Good"}, {"progression", "fail", "2"},
        {"progression", "complete", "3"}, {"design", "", "Bad"},  {"progression", "complete", "4"},
        {"design", "", "Medium"}};
    // Must stop the test on a mismatch, since the loop indexes expected by the size of rows.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(
            std::tie(rows[i].kind, rows[i].status, rows[i].name),
            std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])))
            << "row " << i;
    }
    // A design row carries the level number as its value: row 1 belongs to level 1, row 4 to level
    // 3. Progression rows have none.
    EXPECT_DOUBLE_EQ(rows[1].value, 1.0);
    EXPECT_DOUBLE_EQ(rows[4].value, 3.0);
    EXPECT_FALSE(rows[0].hasValue);
}

TEST(LevelCounter, ReadsTheStoreOnEveryCall) {
    GameFixture f;
    LevelCounter counter(f.store, f.analytics);
    // Written behind the counter's back; a count cached at construction would still read 0.
    f.store.SetInt("LEVELS", 9);
    EXPECT_EQ(counter.CompletedLevels(), 9);
    counter.SetCompletedLevels(3);
    EXPECT_EQ(f.store.GetInt("LEVELS", 0), 3);
}

// Makes every write of the store fail the way a full disk does, until Clear().
class FailingWrites {
public:
    // Uses its own connection, but triggers belong to the database file, so they also stop writes
    // made through the store. The prefs table must exist by now, so the store has to be opened
    // first.
    explicit FailingWrites(const std::filesystem::path& file) : database_(file) {
        database_.Exec(
            "CREATE TRIGGER full_insert BEFORE INSERT ON prefs "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
        // A write may insert a new key or update an old one, so both ways are blocked.
        database_.Exec(
            "CREATE TRIGGER full_update BEFORE UPDATE ON prefs "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    void Clear() {
        database_.Exec("DROP TRIGGER full_insert");
        database_.Exec("DROP TRIGGER full_update");
    }

private:
    Database database_;
};

TEST(Wallet, AFailedSaveKeepsTheCommittedMoneyUntilTheRetryLandsIt) {
    const struct {
        const char* name;
        std::function<void(Wallet&)> change;
        int landed;  // the money once the retry has written it
    } cases[] = {
        {"earn", [](Wallet& w) { w.AddMoney(40); }, 140},
        {"spend", [](Wallet& w) { w.SpendMoney(30); }, 70},
        {"overspend", [](Wallet& w) { w.SpendMoney(500); }, 0},
        // A second change builds on the first one that is still unsaved.
        {"earn then spend",
         [](Wallet& w) {
             // The first change leaves 140 unsaved and the second takes 50 from that, giving 90.
             // Working from the committed 100 would land 50 instead.
             w.AddMoney(40);
             w.SpendMoney(50);
         },
         90},
    };
    // Committed at once, and on the writer's thread, where the failure comes frames later.
    for (const bool background : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (background ? ", in the background" : ""));
            // Declared before the fixture so that it is destroyed after it: the store in f may
            // commit on this writer.
            SaveWriter writer;
            GameFixture f;
            // Has to be in the file before the triggers go in, as it is the committed amount that
            // the wallet must fall back to.
            f.store.SetInt("MONEY", 100);
            SaveStatus status;
            f.store.SetSaveStatus(&status);
            if (background)
                f.store.CommitOn(writer);
            Wallet wallet(f.store, &status);
            std::vector<int> announced;
            const Subscription announcing =
                wallet.MoneyAmountChangedEvent.Add([&](int m) { announced.push_back(m); });
            EXPECT_EQ(wallet.Money(), 100);
            // Opens a new store for each reading, so it sees what is on disk and not values held
            // by f.store.
            const auto inFile = [&] {
                return KeyValueStore(f.folder / "teller.db").GetInt("MONEY");
            };

            FailingWrites full(f.folder / "teller.db");
            EXPECT_NO_THROW(c.change(wallet)) << "the sequence that saves goes on";
            // Brings the background commit to its end, so its failure is known before the checks.
            // In the other round the writer was given no work.
            writer.Flush();
            EXPECT_EQ(wallet.Money(), 100) << "the money shown is what the file holds";
            // Whatever was announced on the way, listeners must be left with the committed amount.
            EXPECT_EQ(announced.back(), 100);
            EXPECT_EQ(inFile(), 100);
            ASSERT_TRUE(status.hasProblem());
            EXPECT_THAT(status.message(), ::testing::StartsWith("Progress cannot be saved: "));
            EXPECT_THAT(status.message(), ::testing::HasSubstr("disk is full"));
            status.Retry();
            writer.Flush();
            EXPECT_TRUE(status.hasProblem()) << "still full";

            full.Clear();
            // Works only after Clear(): the retry before it met the same triggers and left the
            // problem standing.
            status.Retry();
            writer.Flush();
            EXPECT_FALSE(status.hasProblem());
            EXPECT_EQ(wallet.Money(), c.landed);
            EXPECT_EQ(inFile(), c.landed);
            EXPECT_EQ(announced.back(), c.landed);
        }
}

TEST(Wallet, StoredNegativeMoneyReadsAsZeroWithAWarningNamingTheFile) {
    GameFixture f;
    f.store.SetInt("MONEY", -10);
    SaveStatus status;
    std::vector<std::string> warnings;
    // Set before the wallet exists, so a warning raised during construction is caught too.
    status.SetWarningWriter([&](const std::string& line) { warnings.push_back(line); });
    Wallet wallet(f.store, &status);
    EXPECT_EQ(wallet.Money(), 0);
    wallet.SpendMoney(5);
    EXPECT_EQ(f.store.GetInt("MONEY"), 0);
    // Construction, reading and spending together give a single warning, which quotes the raw -10
    // although the wallet reads 0.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr((f.folder / "teller.db").string()));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("negative money (-10)"));
}

TEST(LevelCounter, AStoredNegativeCountReadsAsZeroWithAWarningNamingTheFile) {
    GameFixture f;
    SaveStatus status;
    std::vector<std::string> warnings;
    status.SetWarningWriter([&](const std::string& line) { warnings.push_back(line); });
    f.store.SetInt("LEVELS", -7);
    LevelCounter counter(f.store, f.analytics, &status);
    EXPECT_EQ(counter.CompletedLevels(), 0);
    counter.CountCompletedLevels(false, Result::Bad);
    // Counting goes on from the 0 that was read, not from the stored -7, which would have given
    // -6.
    EXPECT_EQ(f.store.GetInt("LEVELS"), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], ::testing::HasSubstr((f.folder / "teller.db").string()));
    EXPECT_THAT(warnings[0], ::testing::HasSubstr("negative level count (-7)"));
}

TEST(LevelCounter, AFailedCountIsKeptAndLandedByTheRetry) {
    GameFixture f;
    SaveStatus status;
    LevelCounter counter(f.store, f.analytics, &status);
    // Lands while writes still work, leaving 1 in the file for the failed second count to be
    // compared with.
    counter.CountCompletedLevels(false, Result::Good);
    FailingWrites full(f.folder / "teller.db");
    EXPECT_NO_THROW(counter.CountCompletedLevels(true, Result::NoResult));
    EXPECT_EQ(counter.CompletedLevels(), 2) << "the count goes on in memory";
    EXPECT_EQ(f.store.GetInt("LEVELS"), 1);
    ASSERT_TRUE(status.hasProblem());
    full.Clear();
    EXPECT_TRUE(status.Retry());
    EXPECT_EQ(f.store.GetInt("LEVELS"), 2);
}

// Play scripts and the bot reach the money and the level count by path; both are computed from
// the save file, so a read must see the file and a set must land in it.
TEST(Wallet, ScriptPathsReadAndSetTheMoneyAndTheCountThroughTheSaveFile) {
    GameFixture f;
    Wallet wallet(f.store);
    LevelCounter counter(f.store, f.analytics);
    const InspectRoot money{"Wallet", [&](Fields& fields) { wallet.Reflect(fields); }};
    const InspectRoot levels{"LevelCounter", [&](Fields& fields) { counter.Reflect(fields); }};
    std::vector<int> announced;
    const Subscription announcing =
        wallet.MoneyAmountChangedEvent.Add([&](int m) { announced.push_back(m); });

    Write(money, "Money", std::int64_t{500});
    Write(levels, "CompletedLevels", std::int64_t{7});
    EXPECT_EQ(f.store.GetInt("MONEY", -1), 500);
    EXPECT_EQ(f.store.GetInt("LEVELS", -1), 7);
    // Setting by path announces like any other change, and once. This is checked before Load()
    // runs below.
    EXPECT_EQ(announced, std::vector<int>{500});

    f.store.SetInt("MONEY", 20);
    // The wallet needs Load() to take up a value put straight into the store; the counter reads
    // the store at each call.
    wallet.Load();
    EXPECT_EQ(Read(money, "Money"), InspectValue(std::int64_t{20}));
    EXPECT_EQ(Read(levels, "CompletedLevels"), InspectValue(std::int64_t{7}));
}

TEST(StoredAnalytics, AnEventThatCannotBeStoredIsDroppedAndReportedOnce) {
    GameFixture f;
    std::vector<std::string> reports;
    f.analytics.SetFailureReport([&](const std::string& line) { reports.push_back(line); });
    {
        // Closed again at the end of the block; the trigger stays in the file and acts on the
        // fixture's own connection.
        Database other(f.folder / "teller.db");
        other.Exec(
            "CREATE TRIGGER full BEFORE INSERT ON analytics_events "
            "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(f.analytics.DesignEvent("ID check", 0.1f));
    // Each lost event is counted, but only the first is reported, so a full disk does not flood
    // the log.
    EXPECT_EQ(f.analytics.droppedEvents(), 3);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_THAT(reports[0], ::testing::HasSubstr("disk is full"));
    // The wallet writes on through the same file.
    Wallet wallet(f.store);
    // The trigger guards analytics_events alone, so the wallet's own table still takes writes.
    wallet.AddMoney(40);
    EXPECT_EQ(f.store.GetInt("MONEY"), 40);
}

}  // namespace
}  // namespace teller
