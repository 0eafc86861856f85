/*
 * Checks how pointers reach listeners on 3D objects: a press is cast through the camera, and the
 * collider it meets passes enter, down, exit and up to a listener. A small component writes each
 * event to a log shared by the fixture, and most tests compare the log in full, so missing, extra
 * and misordered events all fail. The cases cover drags, cancelled touches, moving colliders,
 * parents that listen for their children and interface panels that cover the scene. Positions are
 * given in the world and turned into screen points by the camera.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/input/InputSystem.h"
#include "platform/input/PointerListener.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScriptedTaps.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Camera.h"

namespace teller {
namespace {

// Writes "<object> <event>" for every pointer event it hears.
struct PointerLog : Component, PointerListener {
    TELLER_COMPONENT(PointerLog)
    std::vector<std::string>* log = nullptr;
    bool switchOffOnEnter = false;  // as a paint point does
    // Gives entries such as "Card down". The log pointer has to be set before the first event,
    // which Listen takes care of.
    void Write(const char* what) { log->push_back(gameObject().name() + " " + what); }
    void OnPointerDown(const PointerEvent&) override { Write("down"); }
    void OnPointerEnter(const PointerEvent&) override {
        // Written before the object switches itself off, so the enter that causes it is still on
        // record.
        Write("enter");
        if (switchOffOnEnter)
            gameObject().SetActive(false);
    }
    void OnPointerExit(const PointerEvent&) override { Write("exit"); }
    void OnPointerUp(const PointerEvent&) override { Write("up"); }
};

using Log = std::vector<std::string>;

// A camera 10 m in front of the origin, looking at it; boxes are placed near the origin.
class ScenePointers : public ::testing::Test {
protected:
    Engine engine{EngineOptions{5, true}};
    PhysicsWorld& physics = engine.EmplaceSystem<PhysicsWorld>();
    InputSystem& input = engine.EmplaceSystem<InputSystem>();
    UiSystem& ui = engine.EmplaceSystem<UiSystem>();
    Scene& scene = engine.NewScene("ScenePointers");
    Camera* camera = nullptr;
    Log log;

    void SetUp() override {
        GameObject& c = scene.CreateObject("Camera");
        c.transform().SetPosition({0, 0, -10});
        camera = &c.AddComponent<Camera>();
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(1 / 60.0f);
    }
    // The position is in world space even when a parent is given, and size is the edge of a
    // cube-shaped collider.
    GameObject& Box(const std::string& name, Vec3 position, float size = 1,
                    GameObject* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        o.transform().SetPosition(position);
        o.AddComponent<BoxCollider>().size = Vec3(size);
        return o;
    }
    PointerLog& Listen(GameObject& o) {
        auto& l = o.AddComponent<PointerLog>();
        l.log = &log;
        return l;
    }
    // Aiming through the camera keeps the tests free of pixel numbers, so they do not depend on
    // the size of the screen.
    Vec2 ScreenOf(Vec3 world) const {
        return Vec2(camera->WorldToScreenPoint(world, engine.screen().size()));
    }
};

TEST_F(ScenePointers, APressOnAColliderEntersAndGoesDownThenExitsAndGoesUp) {
    Listen(Box("Card", {0, 0, 0}));
    Frame(3);
    const int id = input.PressAt(ScreenOf({0, 0, 0}));
    Frame();
    EXPECT_EQ(log, (Log{"Card enter", "Card down"}));
    input.Release(id);
    Frame();
    EXPECT_EQ(log, (Log{"Card enter", "Card down", "Card exit", "Card up"}));
}

TEST_F(ScenePointers, ACancelledTouchEndsLikeARelease) {
    Listen(Box("Card", {0, 0, 0}));
    Frame(3);
    input.Push({kFirstTouchPointerId, PointerPhase::Down, ScreenOf({0, 0, 0})});
    // The cancel arrives at a point off the card, in the same frame as the press. The card still
    // hears the full ending, so a listener is not left believing it is held.
    input.Push({kFirstTouchPointerId, PointerPhase::Cancel, ScreenOf({0, 3, 0})});
    Frame();
    EXPECT_EQ(log, (Log{"Card enter", "Card down", "Card exit", "Card up"}));
    EXPECT_FALSE(input.FindPointer(kFirstTouchPointerId)->pressed);
}

TEST_F(ScenePointers, APressedPointerEntersAndLeavesCollidersAsItMoves) {
    Listen(Box("A", {-1.5f, 0, 0}));
    Listen(Box("B", {1.5f, 0, 0}));
    Frame(3);
    ScriptedPointer finger(input);
    finger.PressAt(ScreenOf({-1.5f, 0, 0}));
    Frame();
    // A single move takes the finger from A to B: A is left before B is entered, and B hears no
    // down because the press was not made on it.
    finger.MoveTo(ScreenOf({1.5f, 0, 0}));
    Frame();
    finger.MoveTo(ScreenOf({0, 3, 0}));
    Frame();
    finger.Release();
    Frame();
    // The release goes up on the object it went down on, wherever the finger is.
    EXPECT_EQ(log, (Log{"A enter", "A down", "A exit", "B enter", "B exit", "A up"}));
}

TEST_F(ScenePointers, AFastDragDoesNotJumpOverASmallCollider) {
    Listen(Box("Point", {0, 0, 0}, 0.1f));
    Frame(3);
    // One move event from far left to far right: the point lies between its two ends.
    const int id = input.PressAt(ScreenOf({-3, 0, 0}));
    Frame();
    input.MoveTo(id, ScreenOf({3, 0, 0}));
    Frame();
    // Enter and exit both come from one move whose two ends miss the box, so the way between them
    // is tested and not just the new position. There is no down, as the press landed on nothing.
    EXPECT_EQ(log, (Log{"Point enter", "Point exit"}));
}

TEST_F(ScenePointers, APaintPointThatSwitchesItselfOffCountsOnce) {
    PointerLog& point = Listen(Box("Point", {0, 0, 0}, 0.3f));
    point.switchOffOnEnter = true;
    Frame(3);
    // The last argument keeps the finger down at the end of the drag, so the way back belongs to
    // the same press. Each sweep takes 12 frames, and 15 are run.
    const int id = input.Drag(ScreenOf({-2, 0, 0}), ScreenOf({2, 0, 0}), 0.2f, false);
    Frame(15);
    input.DragTo(id, ScreenOf({-2, 0, 0}), 0.2f, true);
    Frame(15);
    // Neither an exit after switching off nor a second enter on the way back is heard.
    EXPECT_EQ(log, (Log{"Point enter"}));
}

TEST_F(ScenePointers, TheNearestListenerAboveTheColliderHearsIt) {
    GameObject& card = scene.CreateObject("Card");
    Listen(card);
    // Only the child has a collider and only the parent listens, so the event has to climb from
    // the chip to the card.
    Box("Chip", {0, 0, 0}, 1, &card);
    Frame(3);
    input.TapScreen(ScreenOf({0, 0, 0}));
    // A tap presses and releases within one frame, so all four events are in the log after it.
    Frame();
    EXPECT_EQ(log, (Log{"Card enter", "Card down", "Card exit", "Card up"}));
}

TEST_F(ScenePointers, TriggersArePickedAndDisabledListenersAreNot) {
    GameObject& hint = Box("Hint", {0, 0, 0});
    hint.GetComponent<BoxCollider>()->isTrigger = true;
    PointerLog& listener = Listen(hint);
    Frame(3);
    input.TapScreen(ScreenOf({0, 0, 0}));
    Frame();
    EXPECT_EQ(log.size(), 4u);
    // The collider stays where it is and only the listener is disabled, so the count of 4 from the
    // first tap must not grow.
    listener.SetEnabled(false);
    input.TapScreen(ScreenOf({0, 0, 0}));
    Frame();
    EXPECT_EQ(log.size(), 4u);
}

TEST_F(ScenePointers, AColliderMovingUnderAHeldPointerIsEntered) {
    GameObject& box = Box("Card", {3, 0, 0});
    Listen(box);
    Frame(3);
    input.PressAt(ScreenOf({0, 0, 0}));
    Frame();
    EXPECT_TRUE(log.empty());
    // The pointer does not move here. The object under a held pointer is worked out again as
    // frames pass, and it enters without a down because the press came earlier, on empty space.
    box.transform().SetPosition({0, 0, 0});
    Frame(3);
    EXPECT_EQ(log, (Log{"Card enter"}));
}

TEST_F(ScenePointers, AnInterfacePanelOverTheColliderBlocksIt) {
    Listen(Box("Card", {0, 0, 0}));
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Panel", &canvas);
    // The panel is centred, 600 by 600, over the point where the camera shows the card.
    panel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {600, 600}, {0, 0});
    panel.AddComponent<Image>();
    Frame(3);
    const Vec2 at = ScreenOf({0, 0, 0});
    input.TapScreen(at);
    Frame();
    EXPECT_TRUE(log.empty());
    // A transparent panel lets the press through to the scene.
    panel.GetComponent<Image>()->color.a = 0;
    input.TapScreen(at);
    Frame();
    EXPECT_EQ(log.size(), 4u);
}

}  // namespace
}  // namespace teller

namespace teller {
namespace {

// Scripts tap a 3D object the way a finger would: where the camera shows it.
TEST_F(ScenePointers, AScriptedTapOnA3DObjectPressesItsCollider) {
    Listen(Box("Near", {1, 0, 0}));
    // Far listens as well, so its absence from the log shows that the tap landed on the object it
    // was aimed at.
    Listen(Box("Far", {-1, 0, 0}));
    GameObject& plain = scene.CreateObject("Plain");
    Frame(3);
    ASSERT_TRUE(ScreenCenterOf(*scene.FindObject("Near")));
    EXPECT_FALSE(ScreenCenterOf(plain)) << "nothing to tap without a collider";
    ASSERT_TRUE(TapElement(input, *scene.FindObject("Near")));
    Frame(2);
    EXPECT_EQ(log, (Log{"Near enter", "Near down", "Near exit", "Near up"}));
    // The camera stands at z = -10 and looks towards the origin, so z = -20 puts the box 10 m
    // behind it, where no screen point can stand for it.
    scene.FindObject("Near")->transform().SetPosition({0, 0, -20});
    EXPECT_FALSE(ScreenCenterOf(*scene.FindObject("Near"))) << "behind the camera";
}

}  // namespace
}  // namespace teller
