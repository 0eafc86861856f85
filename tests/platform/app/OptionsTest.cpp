/*
 * Checks how command line arguments become an Options value and which ones are refused.
 * ParseOptions takes the arguments without the program name, and a mistake comes back as an
 * OptionsError whose text the tests examine. WindowFrameStep then turns parsed options into a
 * frame step. Messages are matched by their beginning or by the flag they name, so the rest of the
 * text may change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Options.h"

namespace teller {
namespace {

TEST(ShellOptions, AFirstSceneAndTheFrameRateOverlay) {
    const Options plain = ParseOptions({});
    EXPECT_FALSE(plain.scene);
    EXPECT_FALSE(plain.fps);
    const Options o = ParseOptions({"--scene", "ShellLevel2", "--fps", "--headless"});
    EXPECT_EQ(o.scene, "ShellLevel2");
    EXPECT_TRUE(o.fps);
    EXPECT_TRUE(o.headless);
    // A name at the end of the list has no value to take.
    EXPECT_THROW(ParseOptions({"--scene"}), OptionsError);
    const std::string usage = Usage();
    EXPECT_NE(usage.find("--scene NAME"), std::string::npos);
    EXPECT_NE(usage.find("--fps"), std::string::npos);
}

// Both spellings of a value, and the log level's names.
TEST(Options, AValueFollowsItsNameAfterASpaceOrAnEqualsSign) {
    const Options spaced = ParseOptions({"--seed", "3", "--data-dir", "d", "--log-level", "debug"});
    const Options joined = ParseOptions({"--seed=3", "--data-dir=d", "--log-level=debug"});
    for (const Options* o : {&spaced, &joined}) {
        EXPECT_EQ(o->seed, 3u);
        EXPECT_EQ(o->dataDir, "d");
        EXPECT_EQ(o->logLevel, LogLevel::Debug);
    }
    EXPECT_EQ(ParseOptions({"--play=a=b.play"}).play, "a=b.play") << "only the first = splits";
    EXPECT_EQ(ParseOptions({"--assets="}).assets, "") << "an empty value is a value";
    EXPECT_EQ(ParseOptions({}).logLevel, LogLevel::Info);
    EXPECT_TRUE(ParseOptions({"--check", "--assets", "x"}).check);
    EXPECT_TRUE(ParseOptions({"--version"}).version);
}

TEST(Options, EachMistakeIsRefusedNamingTheOption) {
    // The message is the expected beginning. Repeats are refused even with the same value and
    // across both spellings, and before the value is looked at: a second --fps=1 is reported as a
    // repeat, not as a flag that takes no value. The last rows are well formed arguments refused
    // for what they are, or are not, combined with.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--seed", "3", "--seed", "3"}, "--seed is given twice"},
        {{"--seed=3", "--seed", "4"}, "--seed is given twice"},
        {{"--headless", "--headless"}, "--headless is given twice"},
        {{"--fps", "--fps=1"}, "--fps is given twice"},
        {{"--headless=yes"}, "--headless takes no value"},
        {{"--seed"}, "--seed needs a value"},
        {{"--seed=x"}, "--seed needs a whole number, got \"x\""},
        {{"--frames=0"}, "--frames needs a whole number above 0, got \"0\""},
        {{"--log-level", "loud"}, "--log-level needs error, warning, info or debug, got \"loud\""},
        {{"--sede=3"}, "unknown option --sede"},
        {{"seed"}, "unknown option seed"},
        {{"--levels", "3"}, "--levels needs --autoplay"},
        {{"--check", "--autoplay"}, "--check plays nothing"},
        {{"--real-time"}, "--real-time needs --play"},
        {{"--real-time", "--play", "a.play", "--headless"}, "--real-time needs a window"},
        {{"--real-time", "--play", "a.play", "--record", "r"}, "--real-time and --record"},
    };
    for (const auto& c : cases) {
        std::string what;
        try {
            ParseOptions(c.args);
        } catch (const OptionsError& e) {
            what = e.what();
        }
        // If nothing is thrown, what stays empty and differs from the message; substr copes with a
        // text shorter than the length asked for.
        EXPECT_EQ(what.substr(0, c.message.size()), c.message) << c.args.front();
        EXPECT_EQ(what.find('\n'), std::string::npos) << "one line";
    }
}

// Plays, recordings and replays step fixed game time so that they run alike anywhere; a player's
// window, and a play asked to, step the clock's.
TEST(Options, AWindowStepsTheClockOnlyWhereNothingIsPlayedAlike) {
    const struct {
        std::vector<std::string> args;
        bool clock;
    } cases[] = {
        {{}, true},
        {{"--autoplay"}, true},
        {{"--play", "a.play"}, false},
        {{"--play", "a.play", "--real-time"}, true},
        {{"--record", "r"}, false},
        {{"--replay", "r"}, false},
    };
    for (const auto& c : cases) {
        // A step of 0 stands for the clock's own elapsed time. --real-time moves a play from the
        // fixed 1/60 s to the clock, while --autoplay is on the clock without it.
        const float step = WindowFrameStep(ParseOptions(c.args));
        EXPECT_EQ(step, c.clock ? 0.0f : 1.0f / 60.0f) << ::testing::PrintToString(c.args);
    }
}

TEST(WindowOption, ASizeOrAnErrorNamingTheFlag) {
    const Options plain = ParseOptions({});
    EXPECT_EQ(plain.windowWidth, 0) << "no size: the device fits the display";
    const Options o = ParseOptions({"--window", "720x1280"});
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    // One bad form each: no x, no height, no width, zero, negative, a third number, no digits.
    // Zero must be refused because a windowWidth of 0 already means that no size was given.
    for (const char* bad : {"720", "720x", "x1280", "0x1280", "720x-5", "720x1280x2", "axb"}) {
        SCOPED_TRACE(bad);
        try {
            ParseOptions({"--window", bad});
            ADD_FAILURE() << "accepted";
        } catch (const OptionsError& e) {
            EXPECT_NE(std::string(e.what()).find("--window"), std::string::npos) << e.what();
        }
    }
    EXPECT_NE(std::string(Usage()).find("--window WxH"), std::string::npos);
}

}  // namespace
}  // namespace teller
