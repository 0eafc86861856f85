#include <gtest/gtest.h>

#include "core/GameFixture.h"
#include "core/LevelCounter.h"
#include "core/Wallet.h"

namespace teller {
namespace {

using testing::GameFixture;

TEST(Wallet, StartsAtZeroAndKeepsItsMoneyAcrossRuns) {
    GameFixture f;
    {
        Wallet wallet(f.store);
        EXPECT_EQ(wallet.Money(), 0);
        wallet.AddMoney(70);
    }
    KeyValueStore reopened(f.folder / "teller.db");
    Wallet again(reopened);
    EXPECT_EQ(again.Money(), 70);
    EXPECT_EQ(reopened.GetInt("MONEY", -1), 70);
}

TEST(Wallet, SpendingNeverGoesBelowZeroAndAlwaysAnnounces) {
    const struct {
        int start, spend, expected;
    } cases[] = {{0, 50, 0}, {30, 50, 0}, {80, 50, 30}, {10, 0, 10}, {5, -5, 10}};
    for (const auto& c : cases) {
        GameFixture f;
        f.store.SetInt("MONEY", c.start);
        Wallet wallet(f.store);
        std::vector<int> announced;
        wallet.MoneyAmountChangedEvent.Add([&](int m) { announced.push_back(m); });
        wallet.SpendMoney(c.spend);
        EXPECT_EQ(wallet.Money(), c.expected) << c.start << " - " << c.spend;
        EXPECT_EQ(announced, std::vector<int>{c.expected});
        EXPECT_EQ(f.store.GetInt("MONEY", -1), c.expected);
    }
}

TEST(Wallet, AddingIsUnboundedBelowButDoesNotWrapAround) {
    GameFixture f;
    Wallet wallet(f.store);
    wallet.AddMoney(-20);
    EXPECT_EQ(wallet.Money(), -20) << "a negative amount may leave the wallet below zero";
    wallet.AddMoney(std::numeric_limits<int>::max());
    wallet.AddMoney(100);
    EXPECT_EQ(wallet.Money(), std::numeric_limits<int>::max());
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
    const std::vector<std::tuple<std::string, std::string, std::string>> expected = {
        {"progression", "complete", "1"}, {"design", "", "Good"}, {"progression", "fail", "2"},
        {"progression", "complete", "3"}, {"design", "", "Bad"},  {"progression", "complete", "4"},
        {"design", "", "Medium"}};
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(
            std::tie(rows[i].kind, rows[i].status, rows[i].name),
            std::tie(std::get<0>(expected[i]), std::get<1>(expected[i]), std::get<2>(expected[i])))
            << "row " << i;
    }
    EXPECT_DOUBLE_EQ(rows[1].value, 1.0);
    EXPECT_DOUBLE_EQ(rows[4].value, 3.0);
    EXPECT_FALSE(rows[0].hasValue);
}

TEST(LevelCounter, ReadsTheStoreOnEveryCall) {
    GameFixture f;
    LevelCounter counter(f.store, f.analytics);
    f.store.SetInt("LEVELS", 9);
    EXPECT_EQ(counter.CompletedLevels(), 9);
    counter.SetCompletedLevels(3);
    EXPECT_EQ(f.store.GetInt("LEVELS", 0), 3);
}

}  // namespace
}  // namespace teller
