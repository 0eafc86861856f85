/*
 * Runs an Animator on an interface element inside an engine with a canvas, and measures the
 * element's rectangle on screen before, during and after a triggered animation. The first frames
 * settle the layout, and later measurements are compared with the centre and width taken then.
 */
#include <gtest/gtest.h>

#include "platform/anim/AnimationFiles.h"
#include "platform/anim/Animator.h"
#include "platform/base/SourcePaths.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace teller {
namespace {

// An animator on an interface element animates the element itself (the part ""): a trigger
// pops it larger around its pivot and back, and the layout keeps its place.
TEST(InterfaceAnimator, ATriggerPopsTheElementAndItSettlesBackInPlace) {
    Engine engine;
    engine.log().SetStderr(false);
    engine.screen().width = 1080;
    engine.screen().height = 1920;
    engine.EmplaceSystem<UiSystem>();
    Scene& scene = engine.NewScene("Pop");
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<RectTransform>().Stretch();
    GameObject& badge = scene.CreateObject("Badge", &canvas);
    RectTransform& rect = badge.AddComponent<RectTransform>();
    // anchoredPosition() gives the last pair back, which lets the test show at the end that the
    // pop left the placement alone.
    rect.Place({1, 1}, {200, 200}, {-150, -150});
    Animator& animator = badge.AddComponent<Animator>();
    animator.SetController(Asset<AnimatorController>::Of(
        LoadAnimatorController(TELLER_SOURCE_ASSETS, "shell/animation/pop.animator.json"),
        "shell/animation/pop.animator.json"));
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1 / 60.0f);
    };
    frames(2);
    const Vec2 centre = rect.ScreenCenter();
    const float width = rect.ScreenRect().size.x;

    animator.SetTrigger("anim");
    frames(8);  // near the top of the pop
    EXPECT_GT(rect.ScreenRect().size.x, width * 1.1f);
    EXPECT_NEAR(rect.ScreenCenter().x, centre.x, 0.01f) << "it grows about its pivot";
    // With the eight before, 38 frames or about 0.63 s have passed since the trigger, which covers
    // the whole pop.
    frames(30);
    EXPECT_NEAR(rect.ScreenRect().size.x, width, 0.01f);
    EXPECT_EQ(animator.stateName(), "Idle");
    EXPECT_EQ(rect.anchoredPosition(), Vec2(-150, -150));

    // The same eight frames that showed the pop before must leave the width alone while time
    // stands still.
    engine.time().SetTimeScale(0);
    animator.SetTrigger("anim");
    frames(8);
    EXPECT_NEAR(rect.ScreenRect().size.x, width, 0.01f) << "frozen with game time";
}

}  // namespace
}  // namespace teller
