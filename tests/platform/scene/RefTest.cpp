/*
 * Checks that a Ref follows the life of its target: it still reads as alive after Destroy and
 * turns empty when the frame ends, for the object, its children and their components alike. The
 * tests hold refs across a call to engine.Frame and compare both sides of it. Chain and
 * SpawnsOnDestroy change the scene from inside their own teardown hooks, the case in which removal
 * has to cope with new work arriving.
 */
#include <gtest/gtest.h>

#include "platform/runtime/EngineFixture.h"

namespace teller {
namespace {

struct Marker : Component {
    TELLER_COMPONENT(Marker)
};

// Destroys another object when it is destroyed itself.
struct Chain : Component {
    TELLER_COMPONENT(Chain)
    Ref<GameObject> next;
    void OnDestroy() override {
        // An unset ref, or one whose target is already gone, reads false and must not be
        // dereferenced.
        if (next)
            scene().Destroy(*next);
    }
};

class RefTest : public fixture::EngineFixture {};

TEST_F(RefTest, ADestroyedObjectsRefsReadEmptyOnceTheFrameEnds) {
    GameObject& parent = scene.CreateObject("parent");
    GameObject& child = scene.CreateObject("child", &parent);
    Marker& marker = child.AddComponent<Marker>();
    const Ref<GameObject> parentRef(parent);
    const Ref<GameObject> childRef(child);
    const Ref<Marker> markerRef(marker);
    const Ref<Component> asBase = markerRef;
    const CancellationToken token = child.DestroyToken();

    // Only the parent is named; the child, its marker and its token have to follow from that.
    scene.Destroy(parent);
    EXPECT_TRUE(parentRef && childRef && markerRef) << "alive until the end of the frame";
    EXPECT_TRUE(parent.isDestroyPending());
    EXPECT_FALSE(token.IsCancelled());
    engine.Frame(fixture::kFrame);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef) << "children go with their parent";
    EXPECT_FALSE(markerRef);
    EXPECT_FALSE(asBase);
    EXPECT_EQ(markerRef.Get(), nullptr);
    EXPECT_TRUE(token.IsCancelled());
    EXPECT_TRUE(scene.roots().empty());
}

TEST_F(RefTest, EqualityAndCastsFollowTheLiveTarget) {
    GameObject& o = scene.CreateObject("o");
    Marker& m = o.AddComponent<Marker>();
    const Ref<Component> base(&m);
    EXPECT_EQ(RefCast<Marker>(base).Get(), &m);
    EXPECT_TRUE(Ref<Marker>(m) == base);
    // Empty refs are equal even when their types differ.
    EXPECT_TRUE(Ref<GameObject>() == Ref<Marker>());
    scene.Destroy(o);
    engine.Frame(fixture::kFrame);
    EXPECT_TRUE(base == Ref<Marker>()) << "a dead ref equals an empty one";
    EXPECT_FALSE(RefCast<Marker>(base));
}

TEST_F(RefTest, DestroyingTwiceOrFromOnDestroyIsSafe) {
    GameObject& a = scene.CreateObject("a");
    GameObject& b = scene.CreateObject("b");
    // b is never destroyed by the test itself, only by a's OnDestroy while a is being removed.
    a.AddComponent<Chain>().next = Ref<GameObject>(b);
    const Ref<GameObject> refB(b);
    scene.Destroy(a);
    scene.Destroy(a);
    engine.Frame(fixture::kFrame);
    EXPECT_FALSE(refB) << "an object destroyed by OnDestroy goes in the same frame";
}

}  // namespace
}  // namespace teller

namespace teller {
namespace {

// Leaves something behind when it goes, as an effect spawned on death would.
struct SpawnsOnDestroy : Component {
    // Adds to the dying object in OnDisable and to the scene in OnDestroy, so both grow during
    // removal.
    TELLER_COMPONENT(SpawnsOnDestroy)
    void OnDisable() override { gameObject().AddComponent<Marker>(); }
    void OnDestroy() override {
        for (int i = 0; i < 8; ++i)
            scene().CreateObject("debris");
    }
};

TEST_F(RefTest, HooksThatCreateWhileASceneGoesAreSafe) {
    for (int i = 0; i < 8; ++i) {
        GameObject& o = scene.CreateObject("o");
        o.AddComponent<SpawnsOnDestroy>();
        o.AddComponent<SpawnsOnDestroy>();
    }
    // Its two components leave 16 pieces of debris. The other seven objects keep their hooks for
    // the change of scene below.
    scene.Destroy(*scene.roots().front());
    engine.Frame(fixture::kFrame);
    EXPECT_NO_THROW(engine.NewScene("Next"));
}

}  // namespace
}  // namespace teller
