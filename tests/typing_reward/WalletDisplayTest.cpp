#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

TEST(WalletShares, TheNotesTogetherPayExactlyTheReward) {
    const struct {
        int reward, notes;
        std::vector<int> shares;
    } cases[] = {
        {100, 3, {33, 33, 34}},
        {100, 4, {25, 25, 25, 25}},
        {0, 3, {0, 0, 0}},
        {2, 3, {0, 0, 2}},
        {-10, 3, {-3, -3, -4}},
        {7, 1, {7}},
        {5, 0, {}},
    };
    for (const auto& c : cases) {
        std::vector<int> shares;
        for (int i = 0; i < c.notes; ++i)
            shares.push_back(WalletDisplayerUI::ShareOf(i, c.notes, c.reward));
        EXPECT_EQ(shares, c.shares) << c.reward << " in " << c.notes;
    }
}

class WalletDisplay : public ::testing::Test, public typingtest::TypingWorld {
protected:
    Task<> Pay(Result result, int amount) {
        co_await wallet->GiveReward(result, amount);
        paid = true;
    }
    bool paid = false;
};

TEST_F(WalletDisplay, ShowsTheStoredAmountAndEveryChange) {
    f.store.SetInt("MONEY", 120);
    Start();
    EXPECT_EQ(moneyLabel->text, "120");
    playerWallet().SpendMoney(500);
    EXPECT_EQ(moneyLabel->text, "0");
}

TEST_F(WalletDisplay, NotesLeaveHalfTheDisplaysTimeApartAndCreditTheWalletAsTheyLand) {
    Start();
    std::vector<std::string> labels;
    const Subscription labelling = playerWallet().MoneyAmountChangedEvent.Add(
        [&](int) { labels.push_back(moneyLabel->text); });
    Pay(Result::Bad, 100).Forget();  // 3 notes, the display's time 1 s
    int frames = 0;
    while (!paid && frames < 600) {
        Frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 1.5f, 0.05f);
    Frames(60);
    EXPECT_EQ(labels, (std::vector<std::string>{"33", "66", "100"}));
    EXPECT_EQ(f.store.GetInt("MONEY", 0), 100);
}

TEST_F(WalletDisplay, NoResultPaysNothing) {
    Start();
    std::string message;
    auto pay = [](WalletDisplayerUI& display, std::string& error) -> Task<> {
        try {
            co_await display.GiveReward(Result::NoResult, 100);
        } catch (const std::invalid_argument& e) {
            error = e.what();
        }
    };
    pay(*wallet, message).Forget();
    Frames(120);
    EXPECT_EQ(message, "Incorrect result");
    EXPECT_EQ(playerWallet().Money(), 0);
}

}  // namespace
}  // namespace teller
