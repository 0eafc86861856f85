/*
 * Checks how a reward is split into notes and how the wallet display pays them out. The first test
 * calls ShareOf directly; the others start a TypingWorld scene and watch the label, the Wallet and
 * the display's scale. Payments run as forgotten tasks, so time passes only as a test steps
 * frames. The money arrives as notes land, which can be after GiveReward has returned.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

// Division drops the fraction and the last note takes what is left: 100 in 3 gives 33, 33 and 100
// - 66 = 34. A reward of -10 gives -3, -3, -4. With 0 notes the loop below never calls ShareOf.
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
    // paid is set only once GiveReward returns; if it throws, the flag stays false.
    Task<> Pay(Result result, int amount) {
        co_await wallet->GiveReward(result, amount);
        paid = true;
    }
    bool paid = false;
};

TEST_F(WalletDisplay, ShowsTheStoredAmountAndEveryChange) {
    // Stored before Start, so the amount is there when the wallet and its display begin.
    f.store.SetInt("MONEY", 120);
    Start();
    EXPECT_EQ(moneyLabel->text, "120");
    // Spending 500 out of 120 stops at 0, not at -380.
    playerWallet().SpendMoney(500);
    EXPECT_EQ(moneyLabel->text, "0");
}

TEST_F(WalletDisplay, NotesLeaveHalfTheDisplaysTimeApartAndCreditTheWalletAsTheyLand) {
    Start();
    std::vector<std::string> labels;
    // Subscribed after Start, so the display has already written its label when this handler reads
    // it.
    const Subscription labelling = playerWallet().MoneyAmountChangedEvent.Add(
        [&](int) { labels.push_back(moneyLabel->text); });
    Pay(Result::Bad, 100).Forget();  // 3 notes, the display's time 1 s
    int frames = 0;
    // The limit of 600 frames, 10 s, ends the loop if the payment never does.
    while (!paid && frames < 600) {
        Frames(1);
        ++frames;
    }
    // Three notes at half of 1 s each make 1.5 s. A note flies 0.8 s, so the last may still be in
    // the air; the 60 frames below let it land.
    EXPECT_NEAR(frames / 60.0f, 1.5f, 0.05f);
    Frames(60);
    EXPECT_EQ(labels, (std::vector<std::string>{"33", "66", "100"}));
    EXPECT_EQ(f.store.GetInt("MONEY", 0), 100);
}

TEST_F(WalletDisplay, NoResultPaysNothing) {
    Start();
    std::string message;
    // The display and the string are parameters, not captures, because a coroutine's captures live
    // in the lambda object and not in its own frame.
    auto pay = [](WalletDisplayerUI& display, std::string& error) -> Task<> {
        try {
            co_await display.GiveReward(Result::NoResult, 100);
        } catch (const std::invalid_argument& e) {
            error = e.what();
        }
    };
    pay(*wallet, message).Forget();
    // Two seconds, longer than a note's flight, so a payment made by mistake would show in the
    // wallet.
    Frames(120);
    EXPECT_EQ(message, "Incorrect result");
    EXPECT_EQ(playerWallet().Money(), 0);
}

// At the game's timing (a note every 0.25 s, each flying 0.7 s, each landing shaking the display
// for 0.5 s) the shakes overlap; each must start from the rest scale, so none leaves the display
// squeezed.
TEST_F(WalletDisplay, IsBackAtItsRestScaleAfterEveryPayment) {
    fixture::SetField<float>(*wallet, "timeToMove", 0.5f);
    Start();
    MoneyBehaviour* note = nullptr;
    for (const auto& t : scene->templates())
        if (auto* money = t->GetComponent<MoneyBehaviour>())
            note = money;
    ASSERT_NE(note, nullptr);
    fixture::SetField<float>(*note, "timeToMove", 0.7f);
    const Vec3 rest = wallet->transform().localScale();
    for (const auto& [result, notes] :
         {std::pair{Result::Bad, 3}, std::pair{Result::Medium, 5}, std::pair{Result::Good, 8}}) {
        // All three counts are set alike, so the number of notes does not hang on the result. 80
        // splits into 26, 26, 28, then five of 16, then eight of 10.
        fixture::SetField<int>(*wallet, "loopsIfBad", notes);
        fixture::SetField<int>(*wallet, "loopsIfMedium", notes);
        fixture::SetField<int>(*wallet, "loopsIfGood", notes);
        const int before = playerWallet().Money();
        int landed = 0;
        bool squeezedWhilePaying = false;
        Subscription counting = playerWallet().MoneyAmountChangedEvent.Add([&](int) { ++landed; });
        paid = false;
        Pay(result, 80).Forget();
        // Waits for landings rather than for paid, which can be set while notes still fly.
        for (int frame = 0; frame < 600 && landed < notes; ++frame) {
            Frames(1);
            squeezedWhilePaying |= wallet->transform().localScale() != rest;
        }
        Frames(40);  // the last shake's 0.5 s
        // Ends this pass's counting before the next pass subscribes with its own counter.
        counting.Reset();
        EXPECT_TRUE(squeezedWhilePaying) << notes << " notes";  // the shakes did run
        EXPECT_EQ(landed, notes);
        EXPECT_EQ(playerWallet().Money(), before + 80);
        const Vec3 scale = wallet->transform().localScale();
        EXPECT_NEAR(scale.x, rest.x, 1e-5f) << notes << " notes";
        EXPECT_NEAR(scale.y, rest.y, 1e-5f) << notes << " notes";
        EXPECT_NEAR(scale.z, rest.z, 1e-5f) << notes << " notes";
    }
}

}  // namespace
}  // namespace teller
