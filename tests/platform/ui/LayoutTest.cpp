#include <gtest/gtest.h>

#include "platform/ui/UiFixture.h"

namespace teller {
namespace {

using testing::UiFixture;

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

class CanvasScaling : public UiFixture {};

// The reference layout on screens of other sizes: a button pinned to the top centre, a badge in
// the lower-left corner and a bar stretched along the bottom.
TEST_F(CanvasScaling, MapsTheReferenceLayoutToOtherScreens) {
    struct Case {
        int width, height;
        float scale;  // pixels per canvas unit
    };
    const Case cases[] = {
        {1080, 1920, 1.0f},
        {540, 960, 0.5f},       // the default window
        {1170, 2532, 1.0833f},  // a taller phone: limited by width
        {1920, 1080, 0.5625f},  // landscape: limited by height
    };
    int clicks = 0;
    Button& top = MakeButton("Top", {0, -100}, clicks, nullptr, {300, 100});
    top.gameObject().GetComponent<RectTransform>()->Place({0.5f, 1}, {300, 100}, {0, -100});
    RectTransform& badge = Element("Badge", nullptr, {20, 20}, {80, 80}, {0, 0});
    badge.SetPivot({0, 0});
    RectTransform& bar = Element("Bar", nullptr, {0, 0});
    bar.SetAnchors({0, 0}, {1, 0});
    bar.SetPivot({0.5f, 0});
    bar.SetSizeDelta({-40, 60});  // 20 units of margin each side
    bar.SetAnchoredPosition({0, 0});

    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        Frame();
        const float s = c.scale;
        EXPECT_NEAR(canvas.scaleFactor(), s, 1e-3f) << c.width;
        const RectTransform& topRt = *top.gameObject().GetComponent<RectTransform>();
        ExpectNear(topRt.ScreenCenter(), {c.width / 2.0f, c.height - 100 * canvas.scaleFactor()},
                   "top centre");
        EXPECT_NEAR(topRt.ScreenRect().size.x, 300 * canvas.scaleFactor(), 0.01f);
        ExpectNear(badge.ScreenRect().min, Vec2(20) * canvas.scaleFactor(), "badge corner");
        const Rect barRect = bar.ScreenRect();
        EXPECT_NEAR(barRect.min.x, 20 * canvas.scaleFactor(), 0.01f) << c.width;
        EXPECT_NEAR(barRect.max().x, c.width - 20 * canvas.scaleFactor(), 0.01f) << c.width;
        ExpectNear(bar.CanvasRect().size, {c.width / canvas.scaleFactor() - 40, 60},
                   "bar in units");
        EXPECT_EQ(bar.anchoredPosition(), Vec2(0)) << "a resize keeps anchored positions";

        const int before = clicks;
        input.TapScreen(topRt.ScreenCenter());
        Frame();
        EXPECT_EQ(clicks, before + 1) << c.width << "x" << c.height;
    }
}

class RectLayout : public UiFixture {};

TEST_F(RectLayout, TransformMovesAreTakenIntoTheAnchoredPosition) {
    RectTransform& parent = Element("Parent", nullptr, {0, 0}, {400, 400});
    RectTransform& child = Element("Child", &parent.gameObject(), {50, 0}, {100, 100}, {1, 1});
    // Anchored to the parent's upper-right corner: centre at (200 + 50, 200) from the parent.
    EXPECT_EQ(child.transform().localPosition(), Vec3(250, 200, 0));
    child.transform().SetLocalPosition({100, 100, 0});  // as a position tween would
    EXPECT_EQ(child.anchoredPosition(), Vec2(-100, -100));
    parent.SetSizeDelta({600, 600});
    Frame();  // the layout pass
    EXPECT_EQ(child.transform().localPosition(), Vec3(200, 200, 0))
        << "it stays at the same distance from its anchor";
    child.SetScreenPosition(Centre({-10, 20}));
    ExpectNear(child.ScreenCenter(), Centre({-10, 20}), "screen placement");
}

TEST_F(RectLayout, ACopyPlacedBeforeItsFirstLayoutKeepsItsPlace) {
    RectTransform& target = Element("Target", nullptr, {0, 600}, {100, 100});
    // Made the way a spawner makes a copy: built off-scene with its authored anchoredPosition,
    // placed at a world position, then put under a parent.
    auto note = std::make_unique<GameObject>("Note");
    auto& rt = note->AddComponent<RectTransform>();
    rt.Place({0.5f, 0.5f}, {50, 50}, {999, 999});
    GameObject& placed = scene.Insert(std::move(note), &target.gameObject());
    placed.transform().SetPosition({Centre({0, 100}), 0});
    scene.Awaken(placed);
    Frame();
    ExpectNear(rt.ScreenCenter(), Centre({0, 100}), "spawned place");
    EXPECT_EQ(rt.anchoredPosition(), Vec2(0, -500));
}

TEST_F(RectLayout, ScaleGrowsAroundThePivot) {
    RectTransform& e = Element("E", nullptr, {0, 0}, {200, 100});
    e.SetPivot({0, 0});
    e.SetAnchoredPosition({-100, -50});
    e.transform().SetLocalScale({0.5f, 0.5f, 1});
    const Rect r = e.CanvasRect();
    ExpectNear(r.min, canvas.size() * 0.5f - Vec2(100, 50), "pivot stays");
    ExpectNear(r.size, {100, 50}, "half size");
    ExpectNear(e.scaleOnScreen(), {0.5f, 0.5f}, "scale on screen");
}

}  // namespace
}  // namespace teller
