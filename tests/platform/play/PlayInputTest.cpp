/*
 * Runs short scripts with the commands that act as a player's finger and checks what the scene
 * received: clicks counted by a PlayProbe, text gathered by a KeyLog, or the deflection of a
 * FloatingJoystick. Each case builds its own PlayWorld, so counts and text start afresh. Tests
 * that must change the scene or watch it frame by frame call Start first and step it themselves;
 * the rest use Play, which runs to the end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/play/PlayFixture.h"
#include "platform/ui/FloatingJoystick.h"

namespace teller {
namespace {

using fixture::KeyLog;
using fixture::PlayProbe;
using fixture::PlayWorld;

TEST(PlayInput, TapWaitsUntilTheButtonIsShownAndListenedTo) {
    // The panel's window appears after 0.3 s and its button is listened to from 0.6 s: a tap
    // before that would be lost, as a player's would.
    const char* paths[] = {"PlayProbe.button", "Canvas/Panel/Window/Go"};
    // Both paths lead to the same button, one through the component's field and one through the
    // object's place in the tree.
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        PlayWorld run;
        // No wait stands between the tap and the first expect, so the tap must not be over until
        // its click has been counted. The second expect shows that a neighbouring button got
        // nothing.
        const std::string script =
            std::string("tap ") + path +
            "\nexpect PlayProbe.clicks == 1\nexpect Canvas/KeyA.PlayProbe.clicks == 0\n";
        EXPECT_EQ(run.Play(script), 0) << run.out.str();
        EXPECT_EQ(run.out.str(), "play: ok\n");
        EXPECT_EQ(run.Probe("Canvas/Panel").clicks, 1);
        EXPECT_GE(run.seconds(), 0.6f);
        // The 0.1 s above the listening time is six frames for the press, the release and the two
        // expects.
        EXPECT_LE(run.seconds(), 0.7f);
    }
}

TEST(PlayInput, ATapLandsOnWhatIsOnTop) {
    const struct {
        bool coverShown;
        int clicks;
    } cases[] = {{true, 0}, {false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coverShown ? "covered" : "uncovered");
        PlayWorld run;
        run.Start("tap Canvas/Covered\nwait 0.1\n");
        // Start has run no frame yet, so the tap meets the cover already in its final state.
        run.Object("Canvas/Cover").SetActive(c.coverShown);
        // The exit code is 0 even when the cover takes the tap: the command succeeds by tapping,
        // and only the click count tells whether the button was reached.
        EXPECT_EQ(run.RunToEnd(), 0) << run.out.str();
        EXPECT_EQ(run.Probe("Canvas/Covered").clicks, c.clicks);
    }
}

TEST(PlayInput, KeyTapsTheShownButtonOfThatKey) {
    const struct {
        const char* script;
        int clicksA, clicksB;
    } cases[] = {
        {"key A\nwait 0.1\n", 1, 0},
        {"key B\nkey A\nkey B\nwait 0.1\n", 1, 2},
    };
    // The second script presses B, A, B, so a key that stayed down or was tapped once for both
    // presses would not give B its count of 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        EXPECT_EQ(run.Play(c.script), 0) << run.out.str();
        EXPECT_EQ(run.Probe("Canvas/KeyA").clicks, c.clicksA);
        EXPECT_EQ(run.Probe("Canvas/KeyB").clicks, c.clicksB);
    }
}

// The text comes from a literal or from a field: a string, a list of characters or a number, which
// is typed as its decimal digits. "NA" followed by Backspace leaves "N", and Enter and Return both
// press the Return key, hence 2 entries.
TEST(PlayInput, TypeTapsTheKeyOfEachCharacterInTurn) {
    const struct {
        const char* script;
        const char* typed;
        int entered;
    } cases[] = {
        {"type \"ANNA\"\nwait 0.1\n", "ANNA", 0},
        {"type \"an\"\nwait 0.1\n", "AN", 0},  // keys match either case, as on a keyboard
        {"type KeyLog.name\nwait 0.1\n", "ANNA", 0},
        {"type KeyLog.pin\nwait 0.1\n", "1771", 0},
        {"type KeyLog.number\nwait 0.1\n", "71", 0},
        {"type \"\"\nwait 0.1\n", "", 0},
        {"type \"NA\"\nkey Backspace\nkey Enter\nkey Return\nwait 0.1\n", "N", 2},
        {"type \"17\"\nkey 7\nwait 0.1\n", "177", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        EXPECT_EQ(run.Play(c.script), 0) << run.out.str();
        const KeyLog& log = *run.Object("Typed").GetComponent<KeyLog>();
        EXPECT_EQ(log.typed, c.typed);
        EXPECT_EQ(log.entered, c.entered);
    }
}

TEST(PlayInput, TypeWaitsForEachKeyAndFailsNamingTheOneMissing) {
    {
        PlayWorld run;
        run.Start("type \"AZA\"\nwait 0.1\n");
        // Thirty frames are half a second, far below the 30 s a key is waited for. Z appears in
        // the middle of the text, and the result "AZA" shows that the last A was held back until Z
        // could be typed.
        for (int i = 0; i < 30; ++i)
            run.Frame();
        run.Object("Canvas/KeyZ").SetActive(true);
        EXPECT_EQ(run.RunToEnd(), 0) << run.out.str();
        EXPECT_EQ(run.Object("Typed").GetComponent<KeyLog>()->typed, "AZA");
    }
    const struct {
        const char* script;
        const char* message;
    } failures[] = {
        {"type \"AZ\"", "play: line 1: type: no on-screen key Z is shown (after 1 of 2 keys)"},
        {"type KeyLog.nothing", "play: line 1: nothing: no field \"nothing\" on KeyLog"},
        {"key Backspace\nkey Escape", "play: line 2: key: no on-screen key Escape is shown"},
    };
    for (const auto& f : failures) {
        // The failing key's position counts the keys already typed: in "AZ" the A went through, so
        // the message says 1 of 2.
        SCOPED_TRACE(f.script);
        PlayWorld run;
        EXPECT_EQ(run.Play(f.script), 1);
        EXPECT_NE(run.out.str().find(f.message), std::string::npos) << run.out.str();
    }
}

TEST(PlayInput, JoystickHoldsTheStickWithADragThenLetsGo) {
    const struct {
        const char* script;
        float horizontal, vertical;
    } cases[] = {
        {"joystick 0.5 0 1\nwait 0.2\n", 0.5f, 0},
        {"joystick 0 -0.3 1\nwait 0.2\n", 0, -0.3f},
        // Beyond the rim the stick reads its direction, at full length.
        {"joystick -1 1 1\nwait 0.2\n", -std::sqrt(0.5f), std::sqrt(0.5f)},
    };
    // The stick is read back from a pointer position, so its deflection is compared with some
    // slack. For "-1 1" the length is about 1.414, and scaled to 1 it gives -0.707 and 0.707.
    constexpr float kTolerance = 0.02f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        run.Start(c.script);
        const FloatingJoystick& stick =
            *run.Object("Canvas/Stick").GetComponent<FloatingJoystick>();
        int heldFrames = 0;
        bool released = false;
        // Frame returns true once the script has ended, so the last frame is not examined. The
        // script's closing wait of 0.2 s leaves about twelve frames in which the release can be
        // seen.
        while (!run.Frame() && run.frames < 600) {
            if (stick.isHeld()) {
                ++heldFrames;
                // A stick held again after it was let go would mean the drag was broken up.
                EXPECT_FALSE(released) << "one hold only";
                EXPECT_NEAR(stick.Horizontal(), c.horizontal, kTolerance) << "frame " << run.frames;
                EXPECT_NEAR(stick.Vertical(), c.vertical, kTolerance) << "frame " << run.frames;
            } else if (heldFrames > 0) {
                released = true;
                EXPECT_EQ(stick.Horizontal(), 0);
                EXPECT_EQ(stick.Vertical(), 0);
            }
        }
        EXPECT_EQ(run.runner->exitCode(), 0) << run.out.str();
        EXPECT_NEAR(heldFrames, 60, 2) << "held for one game second";
        EXPECT_TRUE(released);
    }
}

}  // namespace
}  // namespace teller
