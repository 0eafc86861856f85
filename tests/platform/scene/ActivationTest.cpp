/*
 * Checks which lifecycle hooks run, and in what order, when objects are switched on or off, moved
 * in the tree or destroyed. Each object carries a component that writes its hooks into one list
 * owned by the fixture. A test makes its objects, empties the list, acts, and compares what was
 * written since. Activation and parent changes call hooks within the call itself, while start,
 * update and destruction need a frame.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/runtime/EngineFixture.h"

namespace teller {
namespace {

// Writes "<object>.<hook>" for each hook into a shared journal.
struct Journal : Component {
    TELLER_COMPONENT(Journal)
    explicit Journal(std::vector<std::string>* journal) : calls(journal) {}
    std::vector<std::string>* calls;
    void Note(const char* hook) { calls->push_back(gameObject().name() + "." + hook); }
    void OnCreate() override { Note("create"); }
    void OnEnable() override { Note("enable"); }
    void OnStart() override { Note("start"); }
    void Update() override { Note("update"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }
};

class Activation : public fixture::EngineFixture {
protected:
    GameObject& Make(const char* name, GameObject* parent = nullptr) {
        GameObject& o = scene.CreateObject(name, parent);
        // On an active object this already writes create and enable, which is why tests empty the
        // list after their setup.
        o.AddComponent<Journal>(&calls);
        return o;
    }
    // The scene goes first: its teardown still writes to the journal.
    void TearDown() override { engine.NewScene("Empty"); }
    // Hands over the calls and leaves an empty list, so each check sees only the hooks since the
    // one before.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
    // Being a member of the derived fixture, it is destroyed before the base and its engine, while
    // the journals hold a raw pointer to it.
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(Activation, DeactivatingAParentDisablesTheActiveSubtreeOnly) {
    GameObject& root = Make("root");
    GameObject& child = Make("child", &root);
    GameObject& off = Make("off", &child);
    off.SetActive(false);
    Take();

    root.SetActive(false);
    // The object switched off earlier is missing here: it had its disable then and must not get a
    // second one.
    EXPECT_EQ(Take(), (Calls{"root.disable", "child.disable"}));
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());

    child.SetActive(false);  // already inactive in the hierarchy: no hooks
    EXPECT_TRUE(Take().empty());
    root.SetActive(true);
    // The child switched itself off in the meantime, so its own flag holds it back when the parent
    // returns.
    EXPECT_EQ(Take(), (Calls{"root.enable"}));
    child.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"child.enable"}));
}

TEST_F(Activation, AnObjectFirstActivatedIsCreatedThenEnabledOnce) {
    GameObject& root = Make("root");
    root.SetActive(false);
    GameObject& late = Make("late", &root);  // added under an inactive parent
    EXPECT_EQ(Take(), (Calls{"root.create", "root.enable", "root.disable"}));
    root.SetActive(true);
    // Create waited for the first activation in the hierarchy; the second round below runs without
    // it.
    EXPECT_EQ(Take(), (Calls{"root.enable", "late.create", "late.enable"}));
    root.SetActive(false);
    root.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"root.disable", "late.disable", "root.enable", "late.enable"}));
    (void)late;
}

TEST_F(Activation, ADisabledComponentIsCreatedButNotEnabled) {
    GameObject& o = scene.CreateObject("o");
    o.SetActive(false);
    Journal& j = o.AddComponent<Journal>(&calls);
    // Must come before the object is activated, or enable would follow create at once.
    j.SetEnabled(false);
    o.SetActive(true);
    EXPECT_EQ(Take(), (Calls{"o.create"}));
    j.SetEnabled(true);
    EXPECT_EQ(Take(), (Calls{"o.enable"}));
    EXPECT_TRUE(j.isActiveAndEnabled());
}

TEST_F(Activation, StartRunsOnceBeforeTheFirstUpdateAndSkipsInactiveFrames) {
    GameObject& o = Make("o");
    Take();
    engine.Frame(fixture::kFrame);
    EXPECT_EQ(Take(), (Calls{"o.start", "o.update"}));
    o.SetActive(false);
    engine.Frame(fixture::kFrame);
    o.SetActive(true);
    engine.Frame(fixture::kFrame);
    // The frame spent inactive left no update, and start does not run again after the return.
    EXPECT_EQ(Take(), (Calls{"o.disable", "o.enable", "o.update"}));
}

TEST_F(Activation, MovingUnderAnInactiveParentDisables) {
    GameObject& parked = Make("parked");
    parked.SetActive(false);
    GameObject& mover = Make("mover");
    Take();
    // The object's own flag is untouched; the new parent alone changes its state in the hierarchy.
    mover.transform().SetParent(&parked.transform());
    EXPECT_EQ(Take(), (Calls{"mover.disable"}));
    mover.transform().SetParent(nullptr);
    EXPECT_EQ(Take(), (Calls{"mover.enable"}));
}

TEST_F(Activation, DestroyingATreeDisablesThenDestroysEveryPartAtTheEndOfTheFrame) {
    GameObject& root = Make("root");
    Make("child", &root);
    engine.Frame(fixture::kFrame);
    Take();
    scene.Destroy(root);
    EXPECT_TRUE(Take().empty()) << "nothing happens before the end of the frame";
    engine.Frame(fixture::kFrame);
    // The tree still gets its update in this frame. Both disables come before the first destroy,
    // so no part is destroyed while another is still enabled.
    EXPECT_EQ(Take(), (Calls{"root.update", "child.update", "root.disable", "child.disable",
                             "root.destroy", "child.destroy"}));
}

}  // namespace
}  // namespace teller
