/*
 * Checks that local and world values of a Transform agree through its parents, in both directions:
 * setting local values and reading world ones, and the reverse. Parent builds turned, moved and
 * scaled parents, and the tests hang a child under them, so a step left out or taken in the wrong
 * order gives a visibly wrong number. Reparenting, LookAt and lookup by path are checked on the
 * same kind of small tree.
 */
#include <gtest/gtest.h>
#include "platform/base/ExpectNear.h"

#include "platform/runtime/EngineFixture.h"

namespace teller {
namespace {

// Compares the angle between the two, not their four numbers, because a quaternion and its
// negative are the same rotation.
void ExpectSameRotation(const Quat& a, const Quat& b) {
    EXPECT_LT(math::Angle(a, b), 0.01f);
}

class TransformTest : public fixture::EngineFixture {
protected:
    // A parent turned, moved and scaled, so that every part of the world pose matters.
    Transform& Parent(const char* name, Vec3 position, Vec3 euler, float scale) {
        // Made without a parent, so the local values set here are its world values too.
        Transform& t = scene.CreateObject(name).transform();
        t.SetLocalPosition(position);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(Vec3(scale));
        return t;
    }
};

TEST_F(TransformTest, WorldValuesFollowTheParentChain) {
    Transform& p = Parent("p", {1, 2, 3}, {0, 90, 0}, 2);
    Transform& c = scene.CreateObject("c", &p.gameObject()).transform();
    c.SetLocalPosition({0, 0, 1});
    ExpectNear(c.position(), {3, 2, 3});  // forward of a parent turned right, twice as long
    // The way back: (1,2,5) less the parent's (1,2,3) is (0,0,2), undoing the 90 degree turn gives
    // (-2,0,0), and halving for the scale gives (-1,0,0).
    c.SetPosition({1, 2, 5});
    ExpectNear(c.localPosition(), {-1, 0, 0});
    // No turn in the world under a parent turned by 90 means -90 locally, which reads back as 270.
    c.SetRotation(math::FromEuler({0, 0, 0}));
    ExpectNear(c.localEulerAngles(), {0, 270, 0}, 0.01f);
    ExpectNear(c.lossyScale(), Vec3(2));
}

TEST_F(TransformTest, ReparentingKeepsTheWorldPoseOrTheLocalValues) {
    struct Case {
        bool keepWorld;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.keepWorld ? "keep world" : "keep local");
        // The scales are uniform on purpose of the check: with uneven ones, a turned child could
        // be skewed, which position, rotation and scale can't express.
        Transform& from = Parent("from", {1, 0, 0}, {0, 45, 0}, 1);
        Transform& to = Parent("to", {0, 5, -2}, {30, -60, 10}, 0.5f);
        Transform& t = scene.CreateObject("t", &from.gameObject()).transform();
        t.SetLocalPosition({0.5f, 1, 2});
        t.SetLocalEulerAngles({10, 20, 30});
        t.SetLocalScale(Vec3(3));
        // Taken before the move, since afterwards only one of the two sets still holds. Keeping
        // the world pose turns a local scale of 3 into 6 under `to`, which is scaled by 0.5;
        // keeping local values makes the world scale 1.5.
        const Vec3 worldPos = t.position();
        const Quat worldRot = t.rotation();
        const Vec3 worldScale = t.lossyScale();
        const Vec3 localPos = t.localPosition();
        const Quat localRot = t.localRotation();

        t.SetParent(&to, c.keepWorld);
        EXPECT_EQ(t.parent(), &to);
        EXPECT_EQ(t.gameObject().parent(), &to.gameObject());
        EXPECT_EQ(to.childCount(), 1u);
        EXPECT_EQ(from.childCount(), 0u);
        if (c.keepWorld) {
            ExpectNear(t.position(), worldPos);
            ExpectSameRotation(t.rotation(), worldRot);
            ExpectNear(t.lossyScale(), worldScale);
        } else {
            ExpectNear(t.localPosition(), localPos);
            ExpectSameRotation(t.localRotation(), localRot);
            ExpectNear(t.position(), to.TransformPoint(localPos));
        }
        // And back to the top level.
        const Vec3 before = t.position();
        // With no parent left, local and world position must be the same.
        t.SetParent(nullptr, true);
        EXPECT_EQ(t.parent(), nullptr);
        ExpectNear(t.position(), before);
        ExpectNear(t.localPosition(), before);
    }
}

TEST_F(TransformTest, AnObjectCannotMoveUnderItsOwnDescendant) {
    Transform& a = scene.CreateObject("a").transform();
    Transform& b = scene.CreateObject("b", &a.gameObject()).transform();
    // Allowing it would close a loop of parents with no top. The refused call must also leave the
    // old link in place.
    EXPECT_THROW(a.SetParent(&b), std::logic_error);
    EXPECT_EQ(b.parent(), &a);
}

TEST_F(TransformTest, LookAtPointsForwardAtTheTargetWithUpKeptUp) {
    Transform& p = Parent("p", {0, 0, 0}, {0, 90, 0}, 1);
    Transform& t = scene.CreateObject("t", &p.gameObject()).transform();
    t.SetPosition({1, 1, 1});
    t.LookAt({1, 1, 5});
    ExpectNear(t.forward(), {0, 0, 1});
    ExpectNear(t.up(), {0, 1, 0});
    // LookAt aims in world space, so the parent's 90 degrees have to be taken out again: 0 - 90
    // reads as 270.
    ExpectNear(t.localEulerAngles(), {0, 270, 0}, 0.01f);
    // The offset (3,4,0) has length 5, hence the forward of (0.6,0.8,0). Its level part points
    // along x, a heading of 90.
    t.LookAt({4, 5, 1});  // 3 right, 4 up
    ExpectNear(t.forward(), {0.6f, 0.8f, 0});
    EXPECT_NEAR(math::Heading(t.rotation()), 90, 0.01f);
    t.LookAt(t.position());  // nowhere to look: unchanged
    ExpectNear(t.forward(), {0.6f, 0.8f, 0});
}

TEST_F(TransformTest, FindWalksNamesAndPathsIncludeTheTop) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b", &a);
    GameObject& c = scene.CreateObject("c", &b);
    // Find starts below the object it is called on, so "a" is not part of this path, unlike in
    // FindObject and Path.
    EXPECT_EQ(a.transform().Find("b/c"), &c.transform());
    EXPECT_EQ(a.transform().Find("b/x"), nullptr);
    EXPECT_EQ(scene.FindObject("a/b/c"), &c);
    EXPECT_EQ(c.Path(), "a/b/c");
}

}  // namespace
}  // namespace teller
