// The scene's per-type lists against a plain walk of the tree: after each kind of change, every
// query form (all, active objects only, enabled) answers what the walk finds, in the walk's order.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/EngineFixture.h"

namespace teller {
namespace {

// Not a Component itself, so a query for it can only succeed by casting from a component to an
// unrelated base. The virtual functions make it polymorphic, so a call through a wrongly placed
// pointer shows up in Heard().
struct Listener {
    virtual ~Listener() = default;
    virtual int Heard() const = 0;
};

struct Base : Component {
    TELLER_COMPONENT(Base)
};

struct Leaf : Base {
    TELLER_COMPONENT(Leaf)
};

// The interface sits after Component in the layout, so a cast must move the pointer.
struct Ear : Component, Listener {
    TELLER_COMPONENT(Ear)
    int Heard() const override { return 7; }
};

struct Other : Component {
    TELLER_COMPONENT(Other)
};

// Sets the order the scene's lists have to match: an object's own components first, in the order
// they are held, then each child's subtree in turn. The three vectors are appended to, never
// cleared, so one set can collect over several roots.
template <class T>
void Walk(GameObject& o, std::vector<T*>& all, std::vector<T*>& active, std::vector<T*>& enabled) {
    for (const auto& c : o.components())
        if (T* t = dynamic_cast<T*>(c.get())) {
            // Goes in whatever the state of object or component; this is the answer for a query
            // that includes inactive ones.
            all.push_back(t);
            if (o.activeInHierarchy())
                active.push_back(t);
            // Stricter than the test above: a disabled component on an active object lands in
            // `active` but not in `enabled`.
            if (c->isActiveAndEnabled())
                enabled.push_back(t);
        }
    for (const auto& child : o.children())
        Walk(*child, all, active, enabled);
}

// Every answer of the lists for T equals the walk's; `what` names the step in a failure.
template <class T>
void ExpectListsMatchTheTree(Scene& scene, const std::string& what) {
    // The walk starts from nothing on each call, so it can't share a mistake with lists that were
    // updated step by step.
    std::vector<T*> all, active, enabled;
    for (const auto& root : scene.roots())
        Walk(*root, all, active, enabled);
    // Vectors of pointers compare element by element, so a missing, doubled or misplaced component
    // fails, not just a wrong count.
    EXPECT_EQ(scene.FindComponents<T>(true), all) << what;
    EXPECT_EQ(scene.FindComponents<T>(false), active) << what;
    EXPECT_EQ(scene.EnabledComponents<T>(), enabled) << what;
    // The single-result form has to agree with the front of the full list, and give null when that
    // list is empty.
    EXPECT_EQ(scene.FindComponent<T>(true), all.empty() ? nullptr : all.front()) << what;
    EXPECT_EQ(scene.FindComponent<T>(false), active.empty() ? nullptr : active.front()) << what;
}

// The four types reach the lists in different ways: Base also has to hold every Leaf, Leaf is an
// exact type, Listener needs a cast across to an interface, and Component takes in everything.
void ExpectAllListsMatch(Scene& scene, const std::string& what) {
    ExpectListsMatchTheTree<Base>(scene, what + " (Base)");
    ExpectListsMatchTheTree<Leaf>(scene, what + " (Leaf)");
    ExpectListsMatchTheTree<Listener>(scene, what + " (Listener)");
    ExpectListsMatchTheTree<Component>(scene, what + " (Component)");
}

class ComponentIndexTest : public fixture::EngineFixture {
protected:
    // a (Base, Ear) ─ b (Leaf) ─ c (Leaf, Ear)
    //               └ d (inactive; Leaf) ─ e (Ear)
    // f (Other, Leaf)
    ComponentIndexTest() {
        // The scene owns the objects; the test keeps only plain pointers to them.
        a = &Make("a", nullptr);
        a->AddComponent<Base>();
        a->AddComponent<Ear>();
        b = &Make("b", a);
        b->AddComponent<Leaf>();
        c = &Make("c", b);
        c->AddComponent<Leaf>();
        c->AddComponent<Ear>();
        d = &Make("d", a);
        d->AddComponent<Leaf>();
        e = &Make("e", d);
        e->AddComponent<Ear>();
        // Comes after e is made, so e is inactive only through its parent while its own flag stays
        // on. That is why activating d later brings e back without touching e.
        d->SetActive(false);
        f = &Make("f", nullptr);
        f->AddComponent<Other>();
        f->AddComponent<Leaf>();
        // Lists made now are filled from what is there; the rest of the test keeps them current.
        ExpectAllListsMatch(scene, "at the start");
    }
    GameObject& Make(const char* name, GameObject* parent) {
        return scene.CreateObject(name, parent);
    }

    // These dangle once their object is destroyed, so a step may use one only while its object
    // still lives.
    GameObject *a, *b, *c, *d, *e, *f;
};

TEST_F(ComponentIndexTest, ListsFollowEveryKindOfChange) {
    // The steps share one scene and each starts from what the one before left, so their order
    // matters: c, for instance, must have left b and d before those are destroyed.
    const std::vector<std::pair<std::string, std::function<void()>>> steps = {
        {"a component disabled", [&] { c->GetComponent<Leaf>()->SetEnabled(false); }},
        {"and enabled again", [&] { c->GetComponent<Leaf>()->SetEnabled(true); }},
        {"a parent deactivated", [&] { b->SetActive(false); }},
        {"a child of an inactive parent deactivated and activated",
         [&] {
             // b is off here, so c stays inactive in the hierarchy through both calls. Switching
             // its own flag back on must not put it into the active lists.
             c->SetActive(false);
             c->SetActive(true);
         }},
        {"the parent activated again", [&] { b->SetActive(true); }},
        {"moved under an inactive parent", [&] { c->transform().SetParent(&e->transform()); }},
        {"the inactive parent activated", [&] { d->SetActive(true); }},
        {"moved to the top, after f", [&] { c->transform().SetParent(nullptr); }},
        {"moved in front of its old place, under a",
         [&] { f->transform().SetParent(&a->transform()); }},
        {"a component added to an inactive object",
         [&] {
             // With d off, e is inactive too, so the new Leaf belongs in the full list but in
             // neither the active nor the enabled one.
             d->SetActive(false);
             e->AddComponent<Leaf>();
         }},
        {"a component added to an active object", [&] { b->AddComponent<Ear>(); }},
        {"an object made under an inactive parent", [&] { Make("g", e).AddComponent<Base>(); }},
        {"a tree inserted but not started",
         [&] {
             // Both objects get their components before the scene knows them, so Insert has to
             // list a whole subtree at once, at its place under b and not at the end. Awaken is
             // left to the next step.
             auto root = std::make_unique<GameObject>("h");
             root->AddComponent<Leaf>();
             auto child = std::make_unique<GameObject>("i");
             child->AddComponent<Ear>();
             root->AdoptChild(std::move(child));
             scene.Insert(std::move(root), b);
         }},
        {"and started", [&] { scene.Awaken(*scene.FindObject("a/b/h")); }},
        {"an inactive subtree destroyed",
         [&] {
             // Destroy only marks the object; the flush removes it without running a frame. e and
             // g go along with d, and no later step uses d or e.
             scene.Destroy(*d);
             scene.FlushDestroyed();
         }},
        {"an active object destroyed",
         [&] {
             // Takes h and i along, which hang under b. c survives because it was moved to the top
             // earlier.
             scene.Destroy(*b);
             scene.FlushDestroyed();
         }},
    };
    // Checking after each step, rather than once at the end, pins a mismatch on the change that
    // caused it, before a later one can cover it.
    for (const auto& [what, step] : steps) {
        step();
        ExpectAllListsMatch(scene, what);
    }
}

TEST_F(ComponentIndexTest, AnInterfaceIsReturnedAtItsOwnAddress) {
    // A virtual call through a pointer that was not moved to the Listener part would not reach
    // Ear's Heard().
    for (Listener* l : scene.FindComponents<Listener>(true))
        EXPECT_EQ(l->Heard(), 7);
    Component* ear = c->GetComponent<Ear>();
    EXPECT_EQ(ComponentCast<Listener>(ear), dynamic_cast<Listener*>(ear));
    // Compared as void* to see the raw addresses: the two differ although both belong to the same
    // component.
    EXPECT_NE(static_cast<void*>(ComponentCast<Listener>(ear)), static_cast<void*>(ear));
    // The object c has an Ear as well, but the cast looks only at the component it is given.
    EXPECT_EQ(ComponentCast<Listener>(c->GetComponent<Leaf>()), nullptr);
    EXPECT_EQ(ComponentCast<Base>(c->GetComponent<Leaf>()), c->GetComponent<Leaf>());
    EXPECT_EQ(ComponentCast<Other>(c->GetComponent<Leaf>()), nullptr);
}

// Spawns a sibling with a Leaf when enabled, and attaches one to its own (dying) object when
// destroyed.
struct Spawning : Component {
    TELLER_COMPONENT(Spawning)
    explicit Spawning(int* counter) : spawned(counter) {}
    // Points at a counter shared by all Spawning components of the test, so the limit of three
    // holds for them together.
    int* spawned;
    void OnEnable() override {
        if (*spawned < 3) {
            ++*spawned;
            scene().CreateObject("spawn" + std::to_string(*spawned)).AddComponent<Leaf>();
        }
    }
    void OnDestroy() override { gameObject().AddComponent<Leaf>(); }
};

TEST_F(ComponentIndexTest, ComponentsMadeByHooksAreListedAndLeaveWithTheirObject) {
    int spawned = 0;
    GameObject& maker = Make("maker", nullptr);
    maker.AddComponent<Spawning>(&spawned);
    ExpectAllListsMatch(scene, "spawned from OnEnable");

    // Enabling a component while going over a query's answer changes the next answer only.
    const std::vector<Leaf*> before = scene.EnabledComponents<Leaf>();
    // `before` is a copy holding the Leafs of b, c, f and spawn1; d's is inactive. The counter
    // stands at 1, so the first two additions spawn and raise it to 3, and the last two spawn
    // nothing.
    for (Leaf* leaf : before)
        leaf->gameObject().AddComponent<Spawning>(&spawned);
    EXPECT_EQ(spawned, 3);
    ExpectAllListsMatch(scene, "spawned while going over a list");

    // OnDestroy gives maker a new Leaf while it is already going, after its existing components
    // were listed for removal or not; that Leaf has to leave with it.
    scene.Destroy(maker);
    Frames(2);  // the second frame would run hooks of anything left behind
    ExpectAllListsMatch(scene, "a component attached in OnDestroy");
    for (Leaf* leaf : scene.FindComponents<Leaf>(true))
        EXPECT_NE(&leaf->gameObject(), &maker) << "a destroyed object's component stayed listed";
}

TEST_F(ComponentIndexTest, ActiveInHierarchyFollowsADeepChain) {
    // chain[0] is a, and each link is the child of the one before, so chain[1000] ends up a
    // thousand levels below a.
    std::vector<GameObject*> chain{a};
    for (int i = 0; i < 1000; ++i)
        chain.push_back(&Make("link", chain.back()));
    GameObject& leaf = *chain.back();
    leaf.AddComponent<Leaf>();
    EXPECT_TRUE(leaf.activeInHierarchy());

    // Turns off link 500 and all below it, but nothing above, which is why 499 is still active.
    chain[500]->SetActive(false);
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_TRUE(chain[499]->activeInHierarchy());
    // a goes off before 500 comes back on, so the leaf is never active in between and must still
    // read inactive through the far end of the chain.
    a->SetActive(false);
    chain[500]->SetActive(true);
    EXPECT_FALSE(leaf.activeInHierarchy()) << "the top is still off";
    // Links 700 to 1000 were never switched off themselves, so leaving the inactive ancestors is
    // enough to make them active.
    chain[700]->transform().SetParent(nullptr);
    EXPECT_TRUE(leaf.activeInHierarchy()) << "cut loose from the inactive top";
    ExpectAllListsMatch(scene, "after the chain moved");
}

}  // namespace
}  // namespace teller
