/*
 * Checks the text side of scripts without an engine: ParsePlayScript turns lines into commands or
 * throws a PlayScriptError that names the line, and Compare weighs the value found against the one
 * expected. The fields of a PlayCommand are shared between kinds, so the tests read the same field
 * with different meanings.
 */
#include <gtest/gtest.h>

#include "platform/play/PlayScript.h"

namespace teller {
namespace {

// One script holds the whole range of commands, and the checks pick out what could go wrong in
// each.
TEST(PlayScriptParse, ReadsEveryCommandWithItsArguments) {
    const auto commands = ParsePlayScript(R"(# a comment line
set ClientBehaviour.chanceOfShowingFakeID = 1
tap StartUI.startButton   # trailing comment
wait 2.5
until Wallet.Money >= 50 within 30
until scene == "Game"
expect IDCheckStage.Client.IsIDCorrect == false
print LevelCounter.CompletedLevels
joystick 0.5 -1 1.25
key A
screenshot shots/start.png
key enter
key "7"
type "ANNA B"
type PinCheck.pinCode
)");
    ASSERT_EQ(commands.size(), 14u);
    EXPECT_EQ(commands[0].kind, PlayCommand::Kind::Set);
    EXPECT_EQ(commands[0].path, "ClientBehaviour.chanceOfShowingFakeID");
    EXPECT_EQ(commands[0].value, PlayValue{1LL});
    EXPECT_EQ(commands[0].line, 2);
    // Neither the trailing comment nor the spaces before it may end up in the path.
    EXPECT_EQ(commands[1].path, "StartUI.startButton");
    EXPECT_DOUBLE_EQ(commands[2].seconds, 2.5);
    EXPECT_EQ(commands[3].op, CompareOp::GreaterEqual);
    EXPECT_DOUBLE_EQ(commands[3].seconds, 30);
    // The `seconds` field is a length of time for `wait` and a limit for `until`, so the default
    // has to be filled in by the parser.
    EXPECT_DOUBLE_EQ(commands[4].seconds, 60) << "until waits 60 s unless told";
    EXPECT_EQ(commands[4].value, PlayValue{std::string("Game")});
    EXPECT_EQ(commands[5].value, PlayValue{false});
    EXPECT_FLOAT_EQ(commands[7].horizontal, 0.5f);
    EXPECT_FLOAT_EQ(commands[7].vertical, -1.0f);
    // For `key` and `screenshot` the path holds the key or the file name instead of a place in the
    // scene.
    EXPECT_EQ(commands[8].path, "A");
    EXPECT_EQ(commands[9].path, "shots/start.png");
    // Key names are accepted in lower case and stored in one spelling, so "enter" becomes "Enter".
    EXPECT_EQ(commands[10].path, "Enter");
    // The quotes are dropped: "7" in quotes is the key 7.
    EXPECT_EQ(commands[11].path, "7");
    EXPECT_EQ(commands[12].kind, PlayCommand::Kind::Type);
    EXPECT_EQ(commands[12].value, PlayValue{std::string("ANNA B")});
    // An empty path marks text given literally; otherwise the path says where the text is to be
    // read, as in the next command.
    EXPECT_EQ(commands[12].path, "");
    EXPECT_EQ(commands[13].path, "PinCheck.pinCode");
}

TEST(PlayScriptParse, RejectsBadLinesNamingTheLine) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"jump 3", "line 1: unknown command: jump"},
        {"\nwait soon", "line 2: wait: not a number of seconds: soon"},
        {"until Wallet.Money ~ 3", "line 1: until: unknown operator ~"},
        {"set Wallet.Money 3", "line 1: set: expected '=' after the path"},
        {"until Wallet.Money == 3 after 2", "line 1: until: expected 'within', got after"},
        {"joystick 2 0 1", "line 1: joystick: deflections must be numbers from -1 to 1"},
        {"expect Wallet.Money == maybe", "line 1: not a value: maybe"},
        {"key AB",
         "line 1: key takes one character or a key name (Enter, Backspace, Space, "
         "Escape), got AB"},
        {"type", "line 1: type: missing text or path"},
        {"type \"AB", "line 1: not a value: \"AB"},
        {"type \"A\" B", "line 1: type: unexpected text: B"},
        {"tap", "line 1: tap: missing path"},
        {"expect Wallet. == 3",
         "line 1: expect: \"Wallet.\" is not a path (an empty name at its end)"},
        {"print Wallet..Money",
         "line 1: print: \"Wallet..Money\" is not a path (an empty name before a dot)"},
        {"tap .startButton", "line 1: tap: \".startButton\" is not a path"},
        {"set .Money = 3", "line 1: set: \".Money\" is not a path"},
        // Times past an hour would keep a headless run going for ever.
        {"wait 1000000000",
         "line 1: wait: 1000000000 s is longer than the 3600 s a script may wait"},
        {"until Wallet.Money == 3 within 3601", "line 1: until: 3601 s is longer than the 3600 s"},
        {"joystick 1 0 1e9", "line 1: joystick: 1e9 s is longer than the 3600 s"},
        {"wait inf", "line 1: wait: not a number of seconds: inf"},
    };
    // Messages are sought as a part of the error, so a row may give just its telling beginning, as
    // the 3601 s row does.
    for (const auto& c : cases) {
        try {
            ParsePlayScript(c.text);
            // Reaching this line means that no exception came. An exception of another type is not
            // caught below and fails the test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const PlayScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                << "got: " << e.what();
        }
    }
}

// An empty result means that the two cannot be compared, which differs from false: "a" < "b" has
// no answer, while true == 1 is simply false. In float, 0.1 + 0.2 is not exactly the double 0.3,
// so equality has to allow for the precision of a float.
TEST(PlayValueCompare, NumbersCompareAcrossKindsAndStringsOnlyByEquality) {
    const struct {
        PlayValue actual;
        CompareOp op;
        PlayValue expected;
        std::optional<bool> result;
    } cases[] = {
        {{3LL}, CompareOp::Equal, {3.0}, true},
        {{0.1f + 0.2f}, CompareOp::Equal, {0.3}, true},
        {{2LL}, CompareOp::Less, {2.5}, true},
        {{2LL}, CompareOp::GreaterEqual, {3LL}, false},
        {{std::string("Game")}, CompareOp::Equal, {std::string("Game")}, true},
        {{std::string("Boot")}, CompareOp::NotEqual, {std::string("Game")}, true},
        {{std::string("a")}, CompareOp::Less, {std::string("b")}, std::nullopt},
        {PlayValue::Null(), CompareOp::Equal, PlayValue::Null(), true},
        {{true}, CompareOp::Equal, {1LL}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Compare(c.actual, c.op, c.expected), c.result)
            << c.actual.ToString() << " " << ToString(c.op) << " " << c.expected.ToString();
}

}  // namespace
}  // namespace teller
