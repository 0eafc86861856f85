/*
 * Checks which interface element takes a press at a given screen point, and who is told of it. The
 * tests lay out buttons and plain images around the canvas centre, turn canvas offsets into screen
 * pixels with Centre(), and press there through the input system. Frame() then lets the engine
 * deliver the presses, so it comes between a press and the checks on it. UiSystem::Pick and
 * GraphicsInDrawOrder are also asked directly, without a frame.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/TweenSystem.h"
#include "platform/ui/DrawOrder.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

namespace teller {
namespace {

using fixture::UiFixture;

class Picking : public UiFixture {};

TEST_F(Picking, TheTopmostElementWins) {
    int under = 0, over = 0;
    // The buttons are 200 units wide: Under spans x -100 to 100 and Over -50 to 150. The tap at 20
    // meets both, the one at -90 just Under.
    MakeButton("Under", {0, 0}, under);
    MakeButton("Over", {50, 0}, over);  // a later sibling, overlapping
    input.TapScreen(Centre({20, 0}));
    Frame();
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    input.TapScreen(Centre({-90, 0}));  // only Under is there
    Frame();
    EXPECT_EQ(under, 1);
}

TEST_F(Picking, AChildLiesOverItsParentAndPassesPressesUpToItsButton) {
    int parent = 0, child = 0;
    Button& big = MakeButton("Big", {0, 0}, parent, nullptr, {600, 600});
    MakeButton("Small", {0, 0}, child, &big.gameObject());
    // A label on the big button: not a raycast target, so presses go through it.
    GameObject& label = Element("Label", &big.gameObject(), {0, 200}).gameObject();
    label.AddComponent<Text>().text = "OK";
    // A picture on the big button that is a raycast target passes presses up to the button.
    Panel("Icon", &big.gameObject(), {0, -200}, {100, 100});
    // Small covers y -50 to 50 and takes the first tap. The taps at 200 and -200 fall on the label
    // and the icon, and make up the parent's count of 2.
    input.TapScreen(Centre());
    input.TapScreen(Centre({0, 200}));
    input.TapScreen(Centre({0, -200}));
    Frame();
    EXPECT_EQ(child, 1);
    EXPECT_EQ(parent, 2);
}

TEST_F(Picking, AHigherSortOrderCanvasLiesOnTop) {
    int back = 0, front = 0;
    GameObject& otherCanvas = scene.CreateObject("Front");
    otherCanvas.AddComponent<Canvas>().sortOrder = 5;
    MakeButton("InFront", {0, 0}, front, &otherCanvas);
    MakeButton("InBack", {0, 0}, back);
    // The back canvas comes first in the scene, so only the sort order can put the other on top.
    canvas.sortOrder = 1;
    input.TapScreen(Centre());
    Frame();
    EXPECT_EQ(front, 1);
    EXPECT_EQ(back, 0);
    canvas.sortOrder = 9;
    input.TapScreen(Centre());
    Frame();
    EXPECT_EQ(back, 1);
}

// A button on top of another; what is done to the top one decides whether it takes the press.
TEST_F(Picking, HiddenScaledAwayAndTransparentNonTargetsTakeNoInput) {
    struct Case {
        const char* name;
        std::function<void(Button&)> change;
        bool topTakes;
    };
    const Case cases[] = {
        {"as it is", [](Button&) {}, true},
        {"inactive", [](Button& b) { b.gameObject().SetActive(false); }, false},
        {"parent inactive", [](Button& b) { b.gameObject().parent()->SetActive(false); }, false},
        {"scaled away", [](Button& b) { b.transform().SetLocalScale(Vec3(0.001f)); }, false},
        {"parent scaled away",
         [](Button& b) { b.gameObject().parent()->transform().SetLocalScale(Vec3(0.001f)); },
         false},
        {"alpha 0", [](Button& b) { b.gameObject().GetComponent<Image>()->color.a = 0; }, false},
        {"not a raycast target",
         [](Button& b) { b.gameObject().GetComponent<Image>()->raycastTarget = false; }, false},
        {"image disabled",
         [](Button& b) { b.gameObject().GetComponent<Image>()->SetEnabled(false); }, false},
        {"faint but a target",
         [](Button& b) { b.gameObject().GetComponent<Image>()->color.a = 0.05f; }, true},
        {"half scale", [](Button& b) { b.transform().SetLocalScale(Vec3(0.5f)); }, true},
    };
    for (const Case& c : cases) {
        int under = 0, top = 0;
        Button& bottom = MakeButton("Under", {0, 0}, under);
        GameObject& group = Element("Group", nullptr, {0, 0}, {400, 400}).gameObject();
        Button& topButton = MakeButton("Top", {0, 0}, top, &group);
        c.change(topButton);
        // Scaling leaves the button's centre in place, so this tap is still inside a button shrunk
        // to 0.2 units. The scaled-away cases therefore expect a tiny scale to count as hidden,
        // not as a small target.
        input.TapScreen(Centre());
        Frame();
        EXPECT_EQ(top, c.topTakes ? 1 : 0) << c.name;
        EXPECT_EQ(under, c.topTakes ? 0 : 1) << c.name;
        // The click callbacks hold references to this pass's counters, so the buttons are
        // destroyed before the counters go out of scope.
        scene.Destroy(bottom.gameObject());
        scene.Destroy(group);
        Frame();
    }
}

TEST_F(Picking, AnOpaquePanelBlocksWhatIsUnderItAndTheScene) {
    int clicks = 0;
    MakeButton("Under", {0, 0}, clicks);
    Image& panel = Panel("Panel", nullptr, {0, 0}, {800, 800});
    // The panel reaches 400 units each way from the centre: (300, 300) is on it but beside the
    // button, and (0, 700) is off it. The pointers stay down until their flags are read.
    const int onButton = input.PressAt(Centre());
    const int besideButton = input.PressAt(Centre({300, 300}));
    const int offPanel = input.PressAt(Centre({0, 700}));
    Frame();
    EXPECT_TRUE(input.FindPointer(onButton)->overInterface);
    EXPECT_TRUE(input.FindPointer(besideButton)->overInterface) << "the scene sees none of it";
    EXPECT_FALSE(input.FindPointer(offPanel)->overInterface);
    input.Release(onButton);
    input.Release(besideButton);
    input.Release(offPanel);
    Frame();
    EXPECT_EQ(clicks, 0);

    panel.gameObject().SetActive(false);
    input.TapScreen(Centre());
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Picking, PickNamesTheElementAndItsHandler) {
    int clicks = 0;
    Button& b = MakeButton("B", {0, 0}, clicks);
    Image& icon = Panel("Icon", &b.gameObject(), {0, 0}, {50, 50});
    Panel("Loose", nullptr, {0, 500}, {50, 50});
    // The icon has no handler of its own, so its parent button is named. Loose has none to pass
    // the press to and gives a hit with a null handler, while an empty spot gives no hit at all.
    const auto onIcon = UiSystem::Pick(scene, Centre());
    ASSERT_TRUE(onIcon);
    EXPECT_EQ(onIcon->object, &icon.gameObject());
    EXPECT_EQ(onIcon->handler, &b);
    const auto onLoose = UiSystem::Pick(scene, Centre({0, 500}));
    ASSERT_TRUE(onLoose);
    EXPECT_EQ(onLoose->handler, nullptr);
    EXPECT_FALSE(UiSystem::Pick(scene, Centre({0, -500})));
}

TEST_F(Picking, ARotatedElementIsHitByItsOwnShape) {
    int clicks = 0;
    Button& b = MakeButton("Bar", {0, 0}, clicks, nullptr, {400, 40});
    // After the quarter turn the bar reaches 200 units up and down but 20 to each side, so (0,
    // 150) is on it and (150, 0) is off it.
    b.transform().SetLocalEulerAngles({0, 0, 90});  // now tall and thin
    input.TapScreen(Centre({0, 150}));
    input.TapScreen(Centre({150, 0}));
    Frame();
    EXPECT_EQ(clicks, 1);
}

// A drag area in the manner of a game component: it records what it hears.
struct RecordingDragArea : Component, UiPointerHandler {
    TELLER_COMPONENT(RecordingDragArea)
    std::vector<std::string> heard;
    // Sum of the deltas in screen pixels, including those that arrive while the pointer is off the
    // area.
    Vec2 moved{0};
    void OnUiPointerDown(const UiPointer&) override { heard.push_back("down"); }
    void OnUiPointerMove(const UiPointer& p) override {
        heard.push_back(p.over ? "move over" : "move off");
        moved += p.delta;
    }
    void OnUiPointerUp(const UiPointer&) override { heard.push_back("up"); }
};

TEST_F(Picking, AHandlerHearsItsPointerUntilReleaseWhereverItGoes) {
    Image& area = Panel("Area", nullptr, {0, 0}, {300, 300});
    // Nearly clear, but not zero: an image with alpha 0 takes no press, and the area would hear
    // nothing.
    area.color.a = 0.01f;
    auto& drag = area.gameObject().AddComponent<RecordingDragArea>();
    const int id = input.PressAt(Centre());
    Frame();
    // The area reaches 150 units from its centre. The two moves add up to (100, 500) canvas units,
    // which Centre() scales to pixels, hence the factor in the last check.
    input.MoveTo(id, Centre({100, 0}));
    Frame();
    input.MoveTo(id, Centre({100, 500}));  // off the area
    Frame();
    input.Release(id);
    Frame();
    const std::vector<std::string> expected{"down", "move over", "move off", "up"};
    EXPECT_EQ(drag.heard, expected);
    EXPECT_EQ(drag.moved, Vec2(100, 500) * canvas.scaleFactor());
}

TEST_F(Picking, AFaderFadedOutLetsPressesThrough) {
    auto& tweens = engine.EmplaceSystem<TweenSystem>(engine);
    int clicks = 0;
    MakeButton("Under", {0, 0}, clicks);
    Image& fader = Panel("Fader", nullptr, {0, 0}, {1080, 1920});
    fader.color = Color::Black();
    tweens.Fade(fader, 0, 0.25f);
    // Five frames are about 0.083 s of the 0.25 s fade, so the image is not yet clear. The later
    // frames bring the total to 26, about 0.43 s, past its end.
    Frame(5);
    input.TapScreen(Centre());
    Frame();
    EXPECT_EQ(clicks, 0) << "half faded, it still covers the button";
    Frame(20);
    EXPECT_EQ(fader.alpha(), 0);
    input.TapScreen(Centre());
    Frame();
    EXPECT_EQ(clicks, 1);
}

TEST_F(Picking, DrawOrderListsGraphicsBackToFront) {
    GameObject& front = scene.CreateObject("FrontCanvas");
    front.AddComponent<Canvas>().sortOrder = 2;
    Image& top = Panel("Top", &front, {0, 0}, {10, 10});
    Image& a = Panel("A", nullptr, {0, 0}, {10, 10});
    Image& child = Panel("AChild", &a.gameObject(), {0, 0}, {10, 10});
    Image& b = Panel("B", nullptr, {0, 0}, {10, 10});
    Image& off = Panel("Off", nullptr, {0, 0}, {10, 10});
    off.gameObject().SetActive(false);
    // Top was made first yet comes last, because its canvas has the higher sort order. A child
    // follows its parent before the next sibling, and the inactive Off is left out.
    const std::vector<Graphic*> expected{&a, &child, &b, &top};
    EXPECT_EQ(GraphicsInDrawOrder(scene), expected);
}

}  // namespace
}  // namespace teller
