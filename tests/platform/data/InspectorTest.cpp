/*
 * Exercises the textual field paths that Read and Write accept, against the example scene's
 * Everything object and small objects built in place. A path is walked from an InspectRoot through
 * struct members, list indexes and references to other objects, and ends at a value or an
 * InspectError. An empty reference on the way reads as nothing, yet it stops a write. The Property
 * test runs one Reflect function through the inspector and through the JSON reader and writer.
 */
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/reflect/FieldJson.h"
#include "platform/scene/Inspector.h"
#include "platform/world/SceneManager.h"

namespace teller::datatest {
namespace {

class Inspect : public testing::Test {
protected:
    void SetUp() override {
        scenes.assets().RegisterReflected<Material>();
        scene = &scenes.LoadScene("DataExample");
        everything = InspectRoot::Of(*scene->FindObject("Everything")->GetComponent<AllKinds>());
    }
    // Declared ahead of scenes, whose initialiser calls into it; members are initialised in
    // declaration order.
    Engine engine;
    SceneManager& scenes =
        engine.EmplaceSystem<SceneManager>(engine, AssetRoot::At(ExampleAssets()));
    Scene* scene = nullptr;
    InspectRoot everything;
};

struct ReadCase {
    const char* path;
    InspectValue value;
};

TEST_F(Inspect, ReadsFieldsThroughReferencesListsAndPseudoFields) {
    // objects[1] is an empty reference, so both it and a path through it read as std::monostate
    // without an error. The two flags of object differ because LeftLeaf is active itself while its
    // parent Door is not.
    const std::vector<ReadCase> cases = {
        {"count", std::int64_t{-42}},
        {"big", std::int64_t{9000000000LL}},
        {"ratio", 0.25},
        {"flag", true},
        {"text", std::string("hello")},
        {"letter", std::string("é")},
        {"mood", std::string("Angry")},
        {"v3", std::string("(1, 2, 3)")},
        {"v3.y", 2.0},
        {"tint.b", 1.0},
        {"numbers[1]", std::int64_t{2}},
        {"numbers.count", std::int64_t{3}},
        {"inner.points[0].x", 1.0},
        {"inners[1].a", std::int64_t{2}},
        {"material", std::string("materials/Red.material.json")},
        {"target", std::string("Bank")},
        {"target.value", std::int64_t{7}},
        {"target.self.active", true},
        {"target.active", true},
        {"object.active", true},
        {"object.activeInHierarchy", false},
        {"objects[2].name", std::string("Door")},
        {"objects[1]", std::monostate{}},
        {"objects[1].active", std::monostate{}},
        {"enabled", true},
        // A property's spelling reads the field behind it.
        {"Text", std::string("hello")},
        {"Target.Value", std::int64_t{7}},
    };
    // Comparing formatted text lets one loop serve values of different kinds, but hides which
    // alternative of the variant came back; the three checks after the loop settle that for an
    // integer, a floating value and an empty reference.
    for (const ReadCase& c : cases)
        EXPECT_EQ(FormatInspectValue(Read(everything, c.path)), FormatInspectValue(c.value))
            << c.path;
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(Read(everything, "count")));
    EXPECT_TRUE(std::holds_alternative<double>(Read(everything, "ratio")));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(Read(everything, "objects[1]")));
}

TEST_F(Inspect, ReachesABaseClassFieldThroughTheDerivedReflect) {
    GameObject& o = scene->CreateObject("Derived");
    auto& d = o.AddComponent<DerivedTarget>();
    d.value = 12;
    EXPECT_EQ(Read(InspectRoot::Of(d), "value"), InspectValue(std::int64_t{12}));
    EXPECT_EQ(Read(InspectRoot::Of(d), "extra"), InspectValue(false));
}

TEST_F(Inspect, ReadsAnObjectsPositionButCannotSetIt) {
    GameObject& parent = scene->CreateObject("Frame");
    parent.transform().SetPosition({10, 0, 0});
    GameObject& leaf = scene->CreateObject("Leaf");
    leaf.transform().SetParent(&parent.transform(), false);
    // Set after the parenting, so it is relative to Frame: with Frame at x = 10, the local -0.5
    // gives the world x of 10 - 0.5 = 9.5 checked below.
    leaf.transform().SetLocalPosition({-0.5f, 1, 2});
    auto& d = leaf.AddComponent<DerivedTarget>();
    const InspectRoot root = InspectRoot::Of(parent);
    EXPECT_EQ(FormatInspectValue(Read(root, "Leaf.localPosition")), "(-0.5, 1, 2)");
    EXPECT_EQ(Read(root, "Leaf.localPosition.x"), InspectValue(-0.5));
    EXPECT_EQ(Read(root, "Leaf.position.x"), InspectValue(9.5));
    // Through a component: its object's position.
    EXPECT_EQ(Read(InspectRoot::Of(d), "localPosition.z"), InspectValue(2.0));
    EXPECT_THROW(Write(root, "Leaf.localPosition.x", 1.0), InspectError);
    EXPECT_THROW(Read(root, "Leaf.localPosition.w"), InspectError);
}

TEST_F(Inspect, SetsFieldsAndFlags) {
    auto& kinds = *scene->FindObject("Everything")->GetComponent<AllKinds>();
    Write(everything, "count", std::int64_t{5});
    Write(everything, "ratio", std::int64_t{2});
    Write(everything, "mood", std::string("Sleepy"));
    Write(everything, "letter", std::string("z"));
    Write(everything, "target.value", std::int64_t{9});
    Write(everything, "object.active", false);
    Write(everything, "objects[0]", std::monostate{});
    Write(everything, "v3.z", 7.5);
    EXPECT_EQ(kinds.count, 5);
    EXPECT_FLOAT_EQ(kinds.ratio, 2);
    EXPECT_EQ(kinds.mood, Mood::Sleepy);
    EXPECT_EQ(kinds.letter, u'z');
    // The paths through target and object were followed to other objects, so these two writes must
    // show up on Bank and LeftLeaf, not on Everything.
    EXPECT_EQ(scene->FindObject("Bank")->GetComponent<Target>()->value, 9);
    EXPECT_FALSE(scene->FindObject("Bank/Door/LeftLeaf")->activeSelf());
    EXPECT_FALSE(kinds.objects[0]);
    EXPECT_FLOAT_EQ(kinds.v3.z, 7.5f);
    Write(everything, "enabled", false);
    EXPECT_FALSE(kinds.enabled());
}

// A value kept behind a getter and a setter, as a service keeps one in a file.
struct Thermostat {
    int stored = 18;
    // Filled by the setter alone, so a test can tell a write that went through it from a direct
    // change of stored.
    std::vector<int> writes;
    // The lambdas capture this, so the object must stay alive and in place while the listed
    // properties are in use. A null setter makes Label read-only, and its text is built from
    // stored on each read.
    void Reflect(Fields& f) {
        f.Property<int>(
            "Degrees", [this] { return stored; },
            [this](int v) {
                stored = v;
                writes.push_back(v);
            });
        f.Property<std::string>(
            "Label", [this] { return std::to_string(stored) + " C"; }, nullptr);
    }
};

TEST(Property, EveryVisitorGoesThroughTheGetterAndTheSetter) {
    Thermostat t;
    const InspectRoot root{"Thermostat", [&](Fields& f) { t.Reflect(f); }};
    EXPECT_EQ(Read(root, "Degrees"), InspectValue(std::int64_t{18}));
    t.stored = 21;  // read when asked, not when listed
    EXPECT_EQ(Read(root, "Degrees"), InspectValue(std::int64_t{21}));
    Write(root, "Degrees", std::int64_t{25});
    EXPECT_EQ(t.stored, 25);
    EXPECT_EQ(FormatInspectValue(Read(root, "Label")), "25 C");
    // Label fails for want of a setter; Degrees has one, but the text is not an integer, so the
    // setter must not run. The list of writes checked later proves that.
    EXPECT_THROW(Write(root, "Label", std::string("x")), InspectError);
    EXPECT_THROW(Write(root, "Degrees", std::string("warm")), InspectError);

    // Thermostat has no references, assets or curves, so these hooks only have to exist for both
    // directions of the JSON code to accept one context.
    struct NoRefs final : FieldReadContext, FieldWriteContext {
        void ReadRef(const nlohmann::json&, const RefField&, const DataLocation&) override {}
        void ReadAsset(const nlohmann::json&, const AssetField&, const DataLocation&) override {}
        nlohmann::json ReadCurveFile(const std::string&, const DataLocation&) override {
            return {};
        }
        nlohmann::json WriteRef(const RefField&, Object&, const DataLocation&) override {
            return {};
        }
    } context;
    const ReflectFn reflect = [&](Fields& f) { t.Reflect(f); };
    EXPECT_EQ(WriteFields(reflect, context, {}),
              nlohmann::json::parse(R"({"Degrees": 25, "Label": "25 C"})"));
    ReadFields(nlohmann::json::parse(R"({"Degrees": 30})"), reflect, context, {"t.json", "", ""});
    // Two entries: 25 from Write and 30 from ReadFields. The direct assignment of 21 and the
    // refused text left no trace.
    EXPECT_EQ(t.writes, (std::vector<int>{25, 30}));
    EXPECT_THROW(ReadFields(nlohmann::json::parse(R"({"Label": "x"})"), reflect, context,
                            {"t.json", "", ""}),
                 DataError);
}

TEST_F(Inspect, ABadPathOrValueNamesThePath) {
    // The calls are wrapped in functions so that they run inside the try below and not while the
    // list is built. small takes 0 to 255, so 999 is of the right kind but out of range.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[&] { Read(everything, "nope"); }, "nope: no field \"nope\" on DataAllKinds"},
        {[&] { Read(everything, "numbers[9]"); }, "numbers[9]: index 9 is out of range (count 3)"},
        {[&] { Read(everything, "count.x"); }, "count.x: \"x\": the value before it has no fields"},
        {[&] { Read(everything, "inner"); },
         "inner: a struct has no single value; name one of its fields"},
        {[&] { Write(everything, "count", std::string("x")); },
         "count: cannot set to x: expected an integer"},
        {[&] { Write(everything, "small", std::int64_t{999}); },
         "small: cannot set to 999: expected an integer in range"},
        {[&] { Write(everything, "mood", std::string("Happy")); },
         "mood: cannot set to Happy: expected the name of a value"},
        {[&] { Write(everything, "objects[1].active", true); },
         "objects[1].active: goes through an empty reference"},
        {[&] { Write(everything, "object.activeInHierarchy", true); },
         "object.activeInHierarchy: cannot be set"},
    };
    for (const auto& [call, message] : cases) {
        try {
            call();
            // ADD_FAILURE records the miss and goes on to the next case, where FAIL would leave
            // the test.
            ADD_FAILURE() << message << ": no error";
        } catch (const InspectError& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}

}  // namespace
}  // namespace teller::datatest
