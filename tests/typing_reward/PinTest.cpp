/*
 * Follows the PIN from its draw to the player's answer: first PinCheck alone, then the panel that
 * shows the PIN and the keyboard that reports whether the typed digits match. PinCheck answers for
 * the PIN drawn last, so each new showing replaces the one before. The keyboard answers through a
 * coroutine, which the test advances by running frames.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/base/Random.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/TypingWorld.h"

namespace teller {
namespace {

// Widens byte by byte, which is enough for the ASCII digits used here.
std::vector<char16_t> Chars(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST(Pin, IsFourDigitsFrom1000To9998) {
    Random random;
    random.Seed(3);
    PinCheck check(random);
    std::set<int> seen;
    for (int i = 0; i < 20000; ++i) {
        const std::string pin = check.CreatePin();
        ASSERT_EQ(pin.size(), 4u) << pin;
        const int value = std::stoi(pin);
        ASSERT_GE(value, 1000);
        ASSERT_LE(value, 9998);
        seen.insert(value);
    }
    // 8999 values are possible. Even draws would leave about 970 of them unseen after 20000 tries,
    // so some 8020 are expected, close above the limit; the fixed seed keeps the outcome the same
    // on each run.
    EXPECT_GT(seen.size(), 8000u);  // drawn over the whole range, not a few values
}

TEST(Pin, OnlyTheFirstFourTypedDigitsInOrderCount) {
    Random random;
    PinCheck check(random);
    const std::string pin = check.CreatePin();
    std::string reversed(pin.rbegin(), pin.rend());
    // A PIN such as 2112 reads the same reversed, so that expectation is computed. The last case
    // swaps the first digit for another one: 9 becomes 1, any other goes up by one.
    const struct {
        std::string typed;
        bool right;
    } cases[] = {
        {pin, true},
        {pin + "5", true},
        {pin.substr(0, 3), false},
        {"", false},
        {reversed, reversed == pin},
        {std::string(1, pin[0] == '9' ? '1' : char(pin[0] + 1)) + pin.substr(1), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(check.CheckPin(Chars(c.typed)), c.right)
            << "PIN " << pin << ", typed " << c.typed;
}

TEST(Pin, NoPinDrawnYetMatchesNothing) {
    Random random;
    PinCheck check(random);
    // Both guesses have a PIN's length, so length alone cannot be what refuses them.
    EXPECT_FALSE(check.CheckPin(Chars("0000")));
    EXPECT_FALSE(check.CheckPin(Chars("1234")));
}

class PinPanel : public ::testing::Test, public typingtest::TypingWorld {};

TEST_F(PinPanel, EachShowingDrawsANewPinAndOnlyTheLastOneCounts) {
    Start();
    pinPanel->Emerge().Forget();
    const std::string first = pinLabel->text;
    pinPanel->Emerge().Forget();
    const std::string second = pinLabel->text;
    ASSERT_EQ(second.rfind("PIN: ", 0), 0u) << second;
    ASSERT_EQ(second.size(), 9u);
    const std::string digits = second.substr(5);
    EXPECT_TRUE(pinCheck().CheckPin(Chars(digits)));
    // Two draws can give the same PIN by chance, and then the first one rightly still counts.
    if (first != second) {
        EXPECT_FALSE(pinCheck().CheckPin(Chars(first.substr(5))));
    }
}

TEST_F(PinPanel, TheNumberKeyboardAnswersForTheDigitsOnTheRowOnceBothScaleOutsAreDone) {
    const struct {
        bool typeThePin;
        bool right;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        typingtest::TypingWorld world;
        world.Start();
        std::optional<bool> answer;
        // Captures nothing: a coroutine lambda's captures live in the lambda object, while its
        // parameters are kept in the coroutine's own frame. The references must still outlive the
        // task, as world and answer do.
        auto ask = [](NumberKeyboardUI& keyboard, std::optional<bool>& out) -> Task<> {
            out = co_await keyboard.AwaitableEmerge();
        };
        ask(*world.numberKeyboard, answer).Forget();
        ASSERT_TRUE(world.RunUntil([&] { return world.numberKeyboard->isUIEnabled; }));
        EXPECT_TRUE(world.pinPanel->gameObject().activeSelf());
        const std::string pin = world.pinLabel->text.substr(5);
        for (char digit : c.typeThePin ? pin : std::string("12"))
            world.typer->TypeSymbol(world.Symbol(char16_t(digit), SymbolType::Number, 0.01f));
        world.numberEnter->Click();
        // The keyboard scales out, then waits one more scale-out before it answers.
        world.Frames(int(typingtest::TypingWorld::kPanelTime * 60) + 2);
        EXPECT_FALSE(world.numberKeyboard->gameObject().activeSelf());
        EXPECT_FALSE(answer.has_value());
        ASSERT_TRUE(world.RunUntil([&] { return answer.has_value(); }, 60));
        EXPECT_EQ(*answer, c.right);
        EXPECT_FALSE(world.pinPanel->gameObject().activeSelf());
    }
}

}  // namespace
}  // namespace teller
