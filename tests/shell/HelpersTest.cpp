/*
 * Tests a camera that follows a target, a drag area that turns finger movement into per-frame
 * deltas, and frame-rate counters with their display. The camera's step tests pass in a chosen
 * time, so that the expected position can be worked out by hand. The drag test sends a scripted
 * finger through the input and interface systems and runs frames. The counter tests feed frame
 * lengths in seconds straight to Count() and compare the rates or the text that result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/input/InputSystem.h"
#include "platform/scene/Inspector.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "shell/CamFollower.h"
#include "shell/EventData.h"
#include "shell/FPSCounter.h"
#include "shell/FPSDisplay.h"
#include "shell/ShellWorld.h"

namespace teller {
namespace {

using fixture::SetField;
using fixture::SetRef;

class Follower : public ::testing::Test {
protected:
    Follower() {
        target = &w.Object("Target");
        target->transform().SetPosition(Vec3(0, 1, 0));
        // The camera object stays inactive until its target and position are set, so that whatever
        // the follower does on activation finds both in place.
        GameObject& cam = w.Object("Camera", false);
        follower = &cam.AddComponent<CamFollower>();
        follower->Target = Ref<GameObject>(target);
        cam.transform().SetPosition(Vec3(0, 1, -10));
        cam.SetActive(true);
    }
    Transform& camera() { return follower->transform(); }
    fixture::ShellWorld w;
    GameObject* target = nullptr;
    CamFollower* follower = nullptr;
};

// One step closes damping x dt of the gap in height and in heading, never more than all of it.
TEST_F(Follower, FollowStepClosesTheDampedShareOfTheGap) {
    SetField(*follower, "_heightDamping", 2.0f);
    SetField(*follower, "_rotationDamping", 0.5f);
    target->transform().SetEulerAngles(Vec3(0, 90, 0));
    // The height goal is 3, which is 2 above the start, and the heading goal is 90 degrees. At dt
    // 0.1 the shares are 2 x 0.1 = 0.2 and 0.5 x 0.1 = 0.05, giving height 1.4 and heading 4.5. At
    // dt 1 the height share of 2 is cut to 1.
    const struct {
        float dt, height, heading;
    } cases[] = {{0.1f, 1 + 0.2f * 2, 0.05f * 90},
                 {0.25f, 1 + 0.5f * 2, 0.125f * 90},
                 {1.0f, 3, 0.5f * 90},
                 {2.0f, 3, 90}};
    for (const auto& c : cases) {
        // A step starts from where the camera stands, so position and rotation are both put back
        // before the next case.
        camera().SetPosition(Vec3(0, 1, -2));
        camera().SetRotation(math::kIdentity);
        follower->FollowStep(c.dt);
        EXPECT_NEAR(camera().position().y, c.height, 1e-4) << "dt " << c.dt;
        const Vec3 flat = Vec3(0, 1, 0) - camera().position();
        const float heading = glm::degrees(std::atan2(flat.x, flat.z));
        EXPECT_NEAR(heading, c.heading, 1e-3) << "dt " << c.dt;
        EXPECT_NEAR(glm::length(Vec2(flat.x, flat.z)), 2, 1e-4) << "_distance behind the target";
    }
}

TEST_F(Follower, FollowTurnsTheShortWayRound) {
    SetField(*follower, "_rotationDamping", 1.0f);
    target->transform().SetEulerAngles(Vec3(0, 350, 0));
    camera().SetEulerAngles(Vec3(0, 10, 0));
    // The short way from 10 to 350 is 20 degrees back, and half of it ends at 0. Blending the raw
    // numbers would give 180.
    follower->FollowStep(0.5f);
    const Vec3 flat = Vec3(0, 1, 0) - camera().position();
    EXPECT_NEAR(glm::degrees(std::atan2(flat.x, flat.z)), 0, 1e-3) << "halfway from 10 to -10";
}

TEST_F(Follower, VectorStepEasesTowardsTheOffsetGoal) {
    Write(InspectRoot::Of(*follower), "_typeCam", std::string("Vector"));
    SetField(*follower, "_up", 3.0f);
    SetField(*follower, "_back", -4.0f);
    // The goal is the target's (0, 1, 0) moved by 3 up and -4 in z, so (0, 4, -4). The camera
    // starts 10 behind it at the right height: a step of 0.25 covers 2.5, and a step of 3 is cut
    // to the whole gap.
    camera().SetPosition(Vec3(0, 4, -14));
    follower->VectorStep(0.25f);
    EXPECT_NEAR(camera().position().z, -14 + 0.25f * 10, 1e-4);
    EXPECT_NEAR(camera().position().y, 4, 1e-4);
    follower->VectorStep(3);
    EXPECT_NEAR(camera().position().z, -4, 1e-4) << "a long frame lands on the goal, no further";
}

TEST_F(Follower, StopLetsGoOfTheTargetOnlyWhenAskedToDropIt) {
    Write(InspectRoot::Of(*follower), "_typeCam", std::string("Follower"));
    follower->SetStop();
    w.Frames(1);
    EXPECT_TRUE(follower->Target);
    const Vec3 before = camera().position();
    target->transform().SetPosition(Vec3(5, 1, 5));
    w.Frames(1);
    EXPECT_NE(camera().position(), before) << "still following";

    SetField(*follower, "_dropTarget", true);
    follower->SetStop();
    EXPECT_FALSE(follower->Target);
    const Vec3 stopped = camera().position();
    target->transform().SetPosition(Vec3(-5, 1, 5));
    w.Frames(3);
    EXPECT_EQ(camera().position(), stopped);
}

// A drag area over the whole screen, and a scripted finger on it.
class Drag : public ::testing::Test {
protected:
    Drag() {
        w.engine.screen().width = 1080;
        w.engine.screen().height = 1920;
        w.engine.EmplaceSystem<InputSystem>();
        w.engine.EmplaceSystem<UiSystem>();
        GameObject& canvas = w.Object("Canvas");
        canvas.AddComponent<Canvas>();
        canvas.AddComponent<RectTransform>().Stretch();
        GameObject& area = w.engine.activeScene()->CreateObject("Area", &canvas);
        area.AddComponent<RectTransform>().Stretch();
        data = &area.AddComponent<EventData>();
        SetField(*data, "Speed", 0.5f);
    }
    InputSystem& input() { return *w.engine.GetSystem<InputSystem>(); }
    fixture::ShellWorld w;
    EventData* data = nullptr;
};

TEST_F(Drag, ADragReadsScaledAndAFingerHeldStillReadsZeroNextFrame) {
    const int finger = input().PressAt(Vec2(500, 500));
    w.Frames(1);
    EXPECT_EQ(data->DataDelta, Vec2(0)) << "a press has not moved yet";
    EXPECT_EQ(data->DataNormal, Vec2(0)) << "and so has no direction (not NaN)";
    input().MoveTo(finger, Vec2(530, 540));
    w.Frames(1);
    // The finger moved (30, 40) pixels. Half of that is (15, 20), with length 25, so the direction
    // is (0.6, 0.8). Data.position stays in unscaled pixels.
    EXPECT_EQ(data->DataDelta, Vec2(15, 20));
    EXPECT_NEAR(data->DataNormal.x, 0.6f, 1e-6);
    EXPECT_NEAR(data->DataNormal.y, 0.8f, 1e-6);
    EXPECT_EQ(data->Data.position, Vec2(530, 540));
    w.Frames(1);
    EXPECT_EQ(data->DataDelta, Vec2(0)) << "held still";
    EXPECT_EQ(data->DataNormal, Vec2(0));
    input().MoveTo(finger, Vec2(520, 540));
    w.Frames(1);
    EXPECT_EQ(data->DataDelta, Vec2(-5, 0));
    input().Release(finger);
    w.Frames(2);
    EXPECT_EQ(data->DataDelta, Vec2(0));
}

TEST(FrameCounter, UnfilledEntriesCountAsZeroUntilTheBufferHasGoneRound) {
    Utils::FPSCounter counter;
    // The buffer has 60 entries that start at zero, so the minimum stays 0 through 59 frames. The
    // average divides by all 60 in whole numbers: 2950 / 60 gives 49.
    for (int i = 0; i < 59; ++i) {
        counter.Count(1.0f / 50);
        ASSERT_EQ(counter.MinimalFPS, 0) << "frame " << i;
    }
    EXPECT_EQ(counter.MaximalFPS, 50);
    EXPECT_EQ(counter.AverageFPS, 50 * 59 / 60);
    counter.Count(1.0f / 50);
    EXPECT_EQ(counter.MinimalFPS, 50);
    EXPECT_EQ(counter.AverageFPS, 50);
    counter.Count(1.0f / 20);  // overwrites the oldest entry
    EXPECT_EQ(counter.MinimalFPS, 20);
    EXPECT_EQ(counter.AverageFPS, (59 * 50 + 20) / 60);
}

TEST(FrameCounter, ANewRangeStartsAFreshBufferAndNoRangeCountsAsOne) {
    Utils::FPSCounter counter;
    counter.Count(1.0f / 30);
    // The new range drops the stored 30, so the maximum becomes 10, and the unfilled second entry
    // holds the minimum at 0. A range of 0 is written back as 1, which leaves a single entry for
    // the next frame to replace.
    counter.frameRange = 2;
    counter.Count(1.0f / 10);
    EXPECT_EQ(counter.MinimalFPS, 0);
    EXPECT_EQ(counter.MaximalFPS, 10);
    counter.frameRange = 0;
    counter.Count(1.0f / 40);
    EXPECT_EQ(counter.frameRange, 1);
    EXPECT_EQ(counter.MinimalFPS, 40);
    counter.Count(0);
    EXPECT_GT(counter.MaximalFPS, 1000000) << "a frame of no time reads as the top rate";
}

TEST(FrameCounter, RatesReadAsThreeDigitsColouredByTheirBand) {
    Utils::FPSDisplay display;
    const struct {
        int fps;
        const char* label;
    } labels[] = {{0, "000"}, {7, "007"}, {60, "060"}, {299, "299"}, {300, "299+"}, {5000, "299+"}};
    for (const auto& c : labels)
        EXPECT_EQ(display.Label(c.fps), c.label) << c.fps;

    // The number in a band is its lowest rate, and that rate belongs to it: 50 is still green, 49
    // falls to yellow, and 29 is below both and gets the fallback colour.
    const std::vector<Utils::FPSColor> bands{{Color{0, 1, 0, 1}, 50}, {Color{1, 1, 0, 1}, 30}};
    const Color none{0.5f, 0.5f, 0.5f, 1};
    const struct {
        int fps;
        Color color;
    } colors[] = {{60, {0, 1, 0, 1}}, {50, {0, 1, 0, 1}}, {49, {1, 1, 0, 1}}, {29, none}};
    for (const auto& c : colors)
        EXPECT_EQ(Utils::FPSDisplay::ColorFor(bands, c.fps, none), c.color) << c.fps;
}

TEST(FrameCounter, TheSimpleCounterShowsTheFramesOfTheLastSecond) {
    fixture::ShellWorld w;
    GameObject& o = w.Object("Fps");
    Text& text = o.AddComponent<Text>();
    FPSCounter& counter = o.AddComponent<FPSCounter>();
    w.Frames(1);
    EXPECT_EQ(text.text, "FPS: 0");
    // With the earlier frame these two quarter seconds stay under a full second, so the text does
    // not change. The 0.6 then takes the sum past 1, and the four frames counted so far are shown.
    counter.Count(0.25f);
    counter.Count(0.25f);
    EXPECT_EQ(text.text, "FPS: 0");
    counter.Count(0.6f);
    EXPECT_EQ(text.text, "FPS: 4") << "the frame update's own frame counts too";
}

}  // namespace
}  // namespace teller
