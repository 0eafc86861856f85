/*
 * Checks that the dependency container makes bound objects on demand, hands them their
 * dependencies through Construct, falls back to a parent container and destroys things in a sound
 * order. The small types at the top exist to be wired: some write to one shared event log, so a
 * test can compare the order in which things were made, constructed and destroyed. A table of
 * faulty set-ups then checks the exact text of each wiring error. The last test reads live
 * instances and scene objects by name, as an inspector would.
 */
#include <gtest/gtest.h>

#include "platform/di/ComponentRegistry.h"
#include "platform/di/Container.h"
#include "platform/di/InspectRoots.h"

namespace teller::ditest {
namespace {

// The log is one static for the whole run, so entries outlive the test that wrote them. Containers
// local to a test still add their "gone" lines while that test ends, after its last check.
std::vector<std::string>& Events() {
    static std::vector<std::string> events;
    return events;
}

struct Clock {
    int ticks = 0;
    Clock() { Events().push_back("Clock made"); }
    ~Clock() { Events().push_back("Clock gone"); }
};

// Made with the container, as a factory that copies templates is.
struct Factory {
    // Taking the container as the constructor's argument lets a test see which container made the
    // object. The Clock comes later, through Construct.
    explicit Factory(di::Container& c) : container(&c) {}
    ~Factory() { Events().push_back("Factory gone"); }
    di::Container* container;
    Clock* clock = nullptr;
    // Logging here rather than in the constructor shows that the Clock already existed when the
    // dependencies were handed over: "Clock made" has to come first.
    void Construct(Clock& c) {
        clock = &c;
        Events().push_back("Factory constructed");
    }
};

struct Needy {
    // Naming the struct inside the parameter list declares it in the enclosing namespace, so the
    // definition that follows completes this same type.
    void Construct(struct Missing&) {}
};
struct Missing {};

// One wants the other in its constructor: no way to make either.
struct Egg;
struct Hen {
    // The body has to wait until after Egg is defined, because it resolves Egg, which is still
    // only declared at this point.
    explicit Hen(di::Container& c);
};
struct Egg {
    // The string is the name of the asker. It comes back at the front of the error text, as in
    // "Egg asks for Hen".
    explicit Egg(di::Container& c) { c.Resolve<Hen>("Egg"); }
};
Hen::Hen(di::Container& c) {
    c.Resolve<Egg>("Hen");
}

class PinStageUI;

// A plain class and a scene component whose Construct ask for each other.
class PinCheck {
public:
    // Keep the address and do nothing more with it: when two objects ask for each other, one of
    // them is handed over before its own Construct has run.
    void Construct(PinStageUI& ui) { displayer = &ui; }
    PinStageUI* displayer = nullptr;
    int pinCode = 1234;
    void Reflect(Fields& f) { f("pinCode", pinCode); }
};

class PinStageUI : public Component {
public:
    // This registered name, not the C++ class name, is what instance lists and error messages show
    // for a component.
    TELLER_COMPONENT(DiPinStageUI)
    void Construct(PinCheck& check) { pinCheck = &check; }
    PinCheck* pinCheck = nullptr;
};
TELLER_REGISTER_COMPONENT(PinStageUI);

class Panel : public Component {
public:
    TELLER_COMPONENT(DiPanel)
    int shown = 0;
    void Reflect(Fields& f) override { f("shown", shown); }
};
TELLER_REGISTER_COMPONENT(Panel);

// Every parameter kind of Construct.
class Stage : public Component {
public:
    TELLER_COMPONENT(DiStage)
    void Construct(Clock& clock, const Factory& factory, Panel* panel, Ref<PinStageUI> ui) {
        this->clock = &clock;
        this->factory = &factory;
        this->panel = panel;
        this->ui = ui;
        // Counted by a test to prove that a repeated injection does not run Construct again.
        Events().push_back("Stage constructed");
    }
    Clock* clock = nullptr;
    const Factory* factory = nullptr;
    Panel* panel = nullptr;
    Ref<PinStageUI> ui;
};
TELLER_REGISTER_COMPONENT(Stage);

class ContainerTest : public testing::Test {
protected:
    // Without this, a test that compares the whole log would also see the entries left by the
    // tests run before it.
    void SetUp() override { Events().clear(); }
    Scene scene{"Game"};
};

// Factory is bound in the child and Clock in the parent, so resolving Factory through the child
// has to cross to the parent for its Construct argument.
TEST_F(ContainerTest, MakesOneInstanceLazilyAndAChildReachesItsParent) {
    di::Container project;
    project.BindNew<Clock>();
    di::Container sceneContainer(&project, &scene);
    sceneContainer.BindNew<Factory>();
    EXPECT_TRUE(Events().empty()) << "nothing is made before it is asked for";

    Factory& factory = sceneContainer.Resolve<Factory>();
    EXPECT_EQ(&sceneContainer.Resolve<Factory>(), &factory);
    EXPECT_EQ(factory.container, &sceneContainer)
        << "a plain object gets the container that binds it";
    EXPECT_EQ(factory.clock, &project.Resolve<Clock>()) << "the child asked its parent";
    // Just two entries after four calls to Resolve: the later ones returned existing objects and
    // made nothing.
    EXPECT_EQ(Events(), (std::vector<std::string>{"Clock made", "Factory constructed"}));
    EXPECT_TRUE(sceneContainer.IsBound<Clock>());
    EXPECT_FALSE(project.IsBound<Factory>()) << "a parent does not see its child's bindings";
}

// Factory is bound before the Clock it depends on, so a container that tore down in reverse order
// of binding would destroy the Clock first and fail here. The inner block ends the container's
// life before the log is read.
TEST_F(ContainerTest, DestroysAPlainObjectBeforeTheServicesItWasGiven) {
    {
        di::Container c;
        c.BindNew<Factory>();
        c.BindNew<Clock>();
        c.Resolve<Factory>();
    }
    EXPECT_EQ(Events(), (std::vector<std::string>{"Clock made", "Factory constructed",
                                                  "Factory gone", "Clock gone"}));
}

TEST_F(ContainerTest, ResolvesEveryParameterKindFromTheSceneAndPlainBindings) {
    GameObject& o = scene.CreateObject("Stage");
    Stage& stage = o.AddComponent<Stage>();
    Panel& panel = scene.CreateObject("Panel").AddComponent<Panel>();
    PinStageUI& ui = scene.CreateObject("Pin").AddComponent<PinStageUI>();
    di::Container c(nullptr, &scene);
    c.BindNew<Clock>();
    c.BindNew<Factory>();
    c.BindNew<PinCheck>();
    c.BindFromScene<Panel>();
    c.BindFromScene<PinStageUI>();
    // Stage itself is not bound. Inject runs Construct on an object that already exists, and each
    // parameter is looked up by its type, whether it is taken by reference, pointer or Ref.
    c.Inject(stage);
    EXPECT_EQ(stage.clock, &c.Resolve<Clock>());
    EXPECT_EQ(stage.factory, &c.Resolve<Factory>());
    EXPECT_EQ(stage.panel, &panel);
    EXPECT_EQ(stage.ui.Get(), &ui);
    EXPECT_EQ(ui.pinCheck, &c.Resolve<PinCheck>())
        << "a scene binding is injected before it is handed out";
    c.Inject(stage);
    EXPECT_EQ(std::count(Events().begin(), Events().end(), "Stage constructed"), 1)
        << "a component is injected once";
}

TEST_F(ContainerTest, APairThatAsksForEachOtherResolvesFromEitherSide) {
    // Each pass builds its own scene and container, since a pair already wired by the first pass
    // would leave the second nothing to prove.
    for (const bool fromPlainSide : {true, false}) {
        Scene s("Game");
        PinStageUI& ui = s.CreateObject("PinPanel").AddComponent<PinStageUI>();
        di::Container c(nullptr, &s);
        c.BindFromScene<PinStageUI>();
        c.BindNew<PinCheck>();
        // Resolve starts the cycle at the plain object, InjectScene starts it at the component.
        // Both must end with the same two pointers set.
        if (fromPlainSide)
            c.Resolve<PinCheck>();
        else
            c.InjectScene();
        PinCheck& check = c.Resolve<PinCheck>();
        EXPECT_EQ(check.displayer, &ui) << fromPlainSide;
        EXPECT_EQ(ui.pinCheck, &check) << fromPlainSide;
    }
}

TEST_F(ContainerTest, FindsSceneComponentsOnInactiveObjects) {
    GameObject& hidden = scene.CreateObject("Hidden");
    hidden.SetActive(false);
    // The Panel sits on a child of the object that was switched off, so the search has to go down
    // into inactive branches too.
    Panel& panel = scene.CreateObject("Child", &hidden).AddComponent<Panel>();
    di::Container c(nullptr, &scene);
    c.BindFromScene<Panel>();
    EXPECT_EQ(&c.Resolve<Panel>(), &panel);
}

// One faulty wiring. The setUp step runs outside the try block, so an error thrown there fails the
// test instead of passing for the expected one; only ask may throw it.
struct WiringCase {
    const char* what;
    std::function<void(di::Container&, Scene&)> setUp;
    std::function<void(di::Container&)> ask;
    std::string message;
};

class ContainerWiringError : public testing::TestWithParam<WiringCase> {};

TEST_P(ContainerWiringError, NamesTheTypeThatAskedAndTheTypeItAskedFor) {
    const WiringCase& w = GetParam();
    Scene scene("Game");
    di::Container c(nullptr, &scene);
    w.setUp(c, scene);
    try {
        w.ask(c);
        FAIL() << w.what << ": no error";
    } catch (const di::WiringError& e) {
        // The whole text is compared, so a change of wording in the container has to be made in
        // the table as well.
        EXPECT_EQ(std::string(e.what()), w.message) << w.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ContainerWiringError,
    testing::Values(
        WiringCase{"a type nobody binds", [](di::Container& c, Scene&) { c.BindNew<Needy>(); },
                   [](di::Container& c) { c.Resolve<Needy>(); },
                   "wiring error: Needy asks for Missing, which no container binds"},
        WiringCase{
            "a scene without the component",
            [](di::Container& c, Scene& s) {
                s.CreateObject("Stage").AddComponent<Stage>();
                // Clock and Factory are bound so that the first two parameters of Stage succeed
                // and Panel is the one the error names.
                c.BindNew<Clock>();
                c.BindNew<Factory>();
                c.BindFromScene<Panel>();
            },
            [](di::Container& c) { c.InjectScene(); },
            "wiring error: DiStage asks for DiPanel, bound from the scene, but scene \"Game\" "
            "has no DiPanel (inactive objects included)"},
        WiringCase{
            "a scene with two of the component",
            [](di::Container& c, Scene& s) {
                s.CreateObject("A").AddComponent<Panel>();
                s.CreateObject("B").AddComponent<Panel>();
                c.BindFromScene<Panel>();
            },
            [](di::Container& c) { c.Resolve<Panel>("DiStage"); },
            "wiring error: DiStage asks for DiPanel, bound from the scene, but scene \"Game\" "
            "has 2 of them: A, B"},
        WiringCase{
            "a constructor that needs itself",
            [](di::Container& c, Scene&) {
                // Resolving Hen runs its constructor, which asks for Egg, whose constructor asks
                // for Hen again while the first request is still open. Neither object exists yet,
                // so unlike a cycle through Construct this one cannot be closed.
                c.BindNew<Hen>();
                c.BindNew<Egg>();
            },
            [](di::Container& c) { c.Resolve<Hen>(); },
            "wiring error: Egg asks for Hen while Hen is being created (its constructor needs "
            "itself)"},
        WiringCase{"a type bound twice", [](di::Container& c, Scene&) { c.BindNew<Clock>(); },
                   [](di::Container& c) { c.BindNew<Clock>(); },
                   "wiring error: Clock is bound twice in one container"}));

TEST_F(ContainerTest, ListsItsInstancesAndFindsScriptRootsByName) {
    Scene s("Game");
    s.CreateObject("PinPanel").AddComponent<PinStageUI>();
    s.CreateObject("Panel").AddComponent<Panel>().shown = 3;
    di::Container project;
    project.BindNew<Clock>();
    di::Container c(&project, &s);
    c.BindFromScene<PinStageUI>();
    c.BindNew<PinCheck>();
    c.Resolve<PinCheck>().pinCode = 4321;
    // Makes the parent's Clock, so that the lookup by name further down has an instance to find.
    project.Resolve<Clock>();

    std::vector<std::string> names;
    for (const auto& info : c.Instances())
        names.push_back(info.typeName);
    // PinCheck was the type asked for, but the component it needs is listed too, and ahead of it.
    // The parent's Clock and the unbound Panel are absent.
    EXPECT_EQ(names, (std::vector<std::string>{"DiPinStageUI", "PinCheck"}));

    const auto pin = di::FindInspectRoot(&c, &s, "PinCheck");
    ASSERT_TRUE(pin);
    EXPECT_EQ(Read(*pin, "pinCode"), InspectValue(std::int64_t{4321}));
    EXPECT_TRUE(di::FindInspectRoot(&c, &s, "Clock")) << "the parent's instances count too";
    const auto panel = di::FindInspectRoot(&c, &s, "DiPanel");
    ASSERT_TRUE(panel) << "a scene component nobody bound is found by its type name";
    EXPECT_EQ(Read(*panel, "shown"), InspectValue(std::int64_t{3}));
    // "PinPanel" is the name of a game object, not of a type, so the same call also reaches
    // objects and their own fields.
    const auto object = di::FindInspectRoot(&c, &s, "PinPanel");
    ASSERT_TRUE(object);
    EXPECT_EQ(Read(*object, "active"), InspectValue(true));
    EXPECT_FALSE(di::FindInspectRoot(&c, &s, "Nothing"));
}

}  // namespace
}  // namespace teller::ditest
