/*
 * Checks how a script's run ends and when: the exit code, the exact text printed and the game time
 * used. The runner is stepped by PlayWorld at 60 frames a second, so times are checked by counting
 * frames. Values given by `set` are looked at straight after Start, because they must be in place
 * before the first frame; the other commands take effect as frames run.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/play/PlayFixture.h"

namespace teller {
namespace {

using fixture::PlayProbe;
using fixture::PlayWorld;

// A failing command ends the script, so what follows it prints nothing: in the second case `print
// scene` leaves no trace. Lines printed before a failure stay, and "play: ok" appears only on
// success.
TEST(PlayRunner, EndsWithWhatItFoundAndAnExitCode) {
    const struct {
        const char* script;
        int exitCode;
        std::string output;
        float atLeastSeconds;  // game time the runner had to wait before its verdict
    } cases[] = {
        {"expect PlayProbe.level == 2\nexpect scene == \"Play\"\n", 0, "play: ok\n", 0},
        {"# the panel's probe is the first one\nexpect PlayProbe.level == 3\nprint scene\n", 1,
         "play: line 2: expect PlayProbe.level == 3 failed: it is 2\n", 0},
        {"expect Canvas/KeyA.PlayProbe.level < 1\nexpect scene != \"Game\"\n", 0, "play: ok\n", 0},
        {"print PlayProbe.level\nprint scene\nprint Canvas/Panel/Window.active\n", 0,
         "PlayProbe.level = 2\nscene = \"Play\"\nCanvas/Panel/Window.active = false\nplay: ok\n",
         0},
        {"until PlayProbe.level > 5 within 1\n", 1,
         "play: line 1: until PlayProbe.level > 5 timed out after 1 s: it is 2\n", 1},
        {"until PlayProbe.shown == true within 2\nexpect Canvas/Panel/Window.active == true\n", 0,
         "play: ok\n", 0.3f},
        {"until scene < 3\n", 1, "play: line 1: until scene < 3: cannot compare with \"Play\"\n",
         0},
        {"expect Nobody.level == 1\n", 1, "play: line 1: nothing is called Nobody\n", 0},
        // A print that fails says so on a line of its own.
        {"print Nobody.level\n", 1, "play: line 1: nothing is called Nobody\n", 0},
        // until waits for what its path names to exist, up to its limit
        {"until Nobody.level == 1 within 2\n", 1,
         "play: line 1: until Nobody.level == 1 timed out after 2 s: nothing is called Nobody\n",
         2},
        {"wait 0.5\nprint PlayProbe.level\nset Nobody.speed = 1\n", 1,
         "PlayProbe.level = 2\nplay: line 3: set: no Nobody in any scene or template\n", 0.5f},
        {"screenshot shot.png\n", 1,
         "play: line 1: screenshot: this run draws nothing (headless)\n", 0},
        {"tap Canvas/Never\n", 1,
         "play: line 1: tap: Canvas/Never was not shown within 30 s (it is inactive)\n", 30},
        {"tap Canvas/Nowhere\n", 1,
         "play: line 1: tap: Canvas/Nowhere was not shown within 30 s (it is missing)\n", 30},
        {"key Z\n", 1, "play: line 1: key: no on-screen key Z is shown\n", 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        EXPECT_EQ(run.Play(c.script), c.exitCode);
        EXPECT_EQ(run.out.str(), c.output);
        // The small addition absorbs the rounding of frames times 1/60. For `until ... within 1`
        // the verdict must fall between 1 and 1.1 s, which is frame 60 to 66; one that came at
        // once or waited for the default limit would fail.
        EXPECT_GE(run.seconds() + 1e-3f, c.atLeastSeconds);
        EXPECT_LE(run.seconds(), c.atLeastSeconds + 0.1f) << "the verdict comes when it is due";
    }
}

// Two fields tell the order of events. `speed` shows that the value arrived, and `speedAtCreate`,
// copied in OnCreate, shows that it arrived before the component was created.
TEST(PlayRunner, SetReachesEveryInstanceAndTemplateBeforeTheyAreCreated) {
    const struct {
        const char* script;
        float speed;
    } cases[] = {
        {"set PlayProbe.speed = 3\n", 3},  // an integer into a float field
        {"set PlayProbe.speed = 0.25\n", 0.25f},
        {"# a set after other commands still comes first\nwait 0.1\nset PlayProbe.speed = -2\n",
         -2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        run.Start(c.script);
        // No frame has run here, so the values can only come from the loading of the scene, even
        // where the script has a wait before the `set`.
        for (const char* path : {"Canvas/Panel", "Canvas/Covered", "Canvas/KeyA", "Canvas/KeyB"}) {
            EXPECT_FLOAT_EQ(run.Probe(path).speed, c.speed) << path;
            EXPECT_FLOAT_EQ(run.Probe(path).speedAtCreate, c.speed)
                << path << ": OnCreate saw the authored value";
        }
        // A template is checked for `speed` alone, since `speedAtCreate` is only written by
        // OnCreate.
        GameObject* probeTemplate = run.engine.activeScene()->FindTemplate("Probe");
        ASSERT_NE(probeTemplate, nullptr);
        EXPECT_FLOAT_EQ(probeTemplate->GetComponent<PlayProbe>()->speed, c.speed);
        EXPECT_EQ(run.RunToEnd(), 0) << run.out.str();
        EXPECT_EQ(run.out.str(), "play: ok\n");
    }
}

TEST(PlayRunner, ASetThatCannotBeWrittenFailsOnItsLine) {
    PlayWorld w;
    w.Start("wait 1\nset PlayProbe.nothing = 1\n");
    EXPECT_EQ(w.RunToEnd(), 1);
    // Searching backwards from position 0 makes this a test of the beginning: the output must
    // start with the line of the `set`, not with that of the wait.
    EXPECT_EQ(w.out.str().rfind("play: line 2: ", 0), 0u) << w.out.str();
    EXPECT_NE(w.out.str().find("nothing"), std::string::npos) << w.out.str();
    EXPECT_LT(w.frames, 3) << "the scene's arrival already failed it";
}

TEST(PlayRunner, WaitCountsGameTime) {
    const struct {
        float timeScale;
        const char* script;
        int frames;
    } cases[] = {
        {1, "wait 0.5\n", 30},
        {0.5f, "wait 0.5\n", 60},
        {2, "wait 1\nwait 0.5\n", 45},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        PlayWorld run;
        run.engine.time().SetTimeScale(c.timeScale);
        EXPECT_EQ(run.Play(c.script), 0);
        // One frame of slack allows for the rounding of summed frame times.
        EXPECT_NEAR(run.frames, c.frames, 1);
    }
}

TEST(PlayRunner, UntilPassesInTheFrameItHolds) {
    PlayWorld w;
    w.Start("until PlayProbe.shown == true\n");
    // The probe is read directly beside the script, so the test knows the frame of the change
    // without asking the runner.
    const PlayProbe& probe = w.Probe("Canvas/Panel");
    int shownAt = -1;
    while (!w.runner->finished() && w.frames < 600) {
        w.Frame();
        if (shownAt < 0 && probe.shown)
            shownAt = w.frames;
    }
    EXPECT_EQ(w.runner->exitCode(), 0);
    EXPECT_NEAR(shownAt, 18, 1) << "the probe shows after 0.3 s";
    // Equality holds only if the condition is examined after the probe's update in the same frame;
    // a check made before it would end the script one frame later.
    EXPECT_EQ(w.frames, shownAt);
}

}  // namespace
}  // namespace teller
