/*
 * Checks how a scene or a template places another template and lays overrides on top. The tests
 * write JSON into a temporary asset tree, read it with ReadScene, then look at the objects that
 * come out. Two naming scopes matter throughout: paths in a template's own fields start at that
 * template's root, while paths in an override's fields start at the roots of the file that holds
 * the override. References must land inside the instance or copy being built, and a fault must end
 * as one DataError message.
 */
#include <gtest/gtest.h>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/reflect/DataError.h"
#include "platform/world/SceneReader.h"
#include "platform/world/TemplateCopy.h"

namespace teller::datatest {
namespace {

// The path is relative to from and leaves out its name, and a path that leads nowhere gives null;
// callers that dereference the result must name an existing object.
GameObject* At(GameObject& from, std::string_view path) {
    Transform* t = from.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

// Throws instead of returning null, so callers can chain on the reference; with equal names the
// first top object wins.
GameObject& Top(PreparedScene& scene, std::string_view name) {
    for (auto& r : scene.roots)
        if (r->name() == name)
            return *r;
    throw std::runtime_error("no top object " + std::string(name));
}

// A door with two leaves; its kinds point at its own left leaf and at its root, so placing it
// must carry those references into each instance.
constexpr const char* kDoor = R"({
  "name": "Door",
  "position": [1, 0, 0],
  "components": [
    { "type": "DataTarget", "fields": { "value": 1, "self": "Door" } },
    { "type": "DataAllKinds", "fields": {
        "object": "Door/LeftLeaf", "text": "door", "numbers": [1, 2],
        "objects": ["Door/LeftLeaf", "Door/RightLeaf", "Door"] } }
  ],
  "children": [
    { "name": "LeftLeaf", "components": [{ "type": "DataTarget", "fields": { "value": 2 } }] },
    { "name": "RightLeaf" }
  ]
})";

// A bank that places a door of its own, and overrides it in its own paths.
constexpr const char* kBank = R"({
  "name": "Bank",
  "children": [
    { "name": "Counter" },
    { "instance": "Door", "name": "Front", "overrides": [
        { "object": "LeftLeaf", "type": "DataTarget", "fields": { "value": 20 } },
        { "type": "DataAllKinds", "fields": { "text": "front", "object": "Bank/Counter" } } ] }
  ]
})";

TEST(SceneInstance, PlacesTemplatesWithTheirOwnReferencesAndTheInstancesValuesOnTop) {
    TempAssets assets;
    assets.Write("templates/Door.template.json", kDoor);
    assets.Write("templates/Bank.template.json", kBank);
    // Four top objects: Lamp as a target for overrides, Door as it stands, Back as a renamed door
    // with overrides, and a Bank whose inner door is overridden a second time from here. The
    // object key counts from the instance's root without its name (RightLeaf), whereas a reference
    // in fields is a scene path with the name (Back/LeftLeaf).
    assets.Write("scenes/Street.scene.json", R"({"objects": [
      { "name": "Lamp" },
      { "instance": "Door" },
      { "instance": "Door", "name": "Back", "position": [0, 0, 5], "overrides": [
          { "object": "RightLeaf", "active": false },
          { "type": "DataTarget", "enabled": false, "fields": { "self": "Lamp" } },
          { "type": "DataAllKinds", "fields": { "objects": ["Lamp", "Back/LeftLeaf"] } } ] },
      { "instance": "Bank", "overrides": [
          { "object": "Front/LeftLeaf", "type": "DataTarget", "fields": { "value": 200 } } ] }
    ]})");
    TestLibrary library(assets.root());
    PreparedScene scene = ReadScene(library, "Street");
    ASSERT_EQ(scene.roots.size(), 4u);
    EXPECT_TRUE(scene.templates.empty()) << "a placed template is not kept for copying";

    // Unchanged: the template's values, its paths now inside the instance.
    GameObject& door = Top(scene, "Door");
    EXPECT_EQ(door.transform().localPosition(), Vec3(1, 0, 0));
    EXPECT_EQ(door.GetComponent<Target>()->self.Get(), &door);
    AllKinds& kinds = *door.GetComponent<AllKinds>();
    EXPECT_EQ(kinds.object.Get(), At(door, "LeftLeaf"));
    ASSERT_EQ(kinds.objects.size(), 3u);
    EXPECT_EQ(kinds.objects[1].Get(), At(door, "RightLeaf"));
    EXPECT_EQ(kinds.objects[2].Get(), &door);

    // Overridden: each named value wins, paths in the scene's terms; the rest is the template's.
    GameObject& back = Top(scene, "Back");
    // The instance's position replaces the template's as a whole: x is 0, not the template's 1.
    EXPECT_EQ(back.transform().localPosition(), Vec3(0, 0, 5));
    EXPECT_FALSE(At(back, "RightLeaf")->activeSelf());
    EXPECT_TRUE(At(back, "LeftLeaf")->activeSelf());
    Target& backTarget = *back.GetComponent<Target>();
    // One component mixes both sources: enabled and self come from the override, value stays the
    // template's 1.
    EXPECT_FALSE(backTarget.enabled());
    EXPECT_EQ(backTarget.self.Get(), &Top(scene, "Lamp"));
    EXPECT_EQ(backTarget.value, 1);
    AllKinds& backKinds = *back.GetComponent<AllKinds>();
    ASSERT_EQ(backKinds.objects.size(), 2u) << "a list is replaced whole";
    EXPECT_EQ(backKinds.objects[0].Get(), &Top(scene, "Lamp"));
    EXPECT_EQ(backKinds.objects[1].Get(), At(back, "LeftLeaf"));
    // Not overridden, so the template's path Door/LeftLeaf applies, and it must follow the
    // instance although that is now called Back.
    EXPECT_EQ(backKinds.object.Get(), At(back, "LeftLeaf"));
    EXPECT_EQ(backKinds.text, "door");
    EXPECT_EQ(backKinds.numbers, (std::vector<int>{1, 2}));

    // Nested: the bank's own override of its door, then the scene's override of the bank's.
    GameObject& bank = Top(scene, "Bank");
    GameObject& front = *At(bank, "Front");
    // LeftLeaf's value is 2 in Door, 20 after Bank's override and 200 after the scene's, so the
    // layers go from the innermost file outwards.
    EXPECT_EQ(At(front, "LeftLeaf")->GetComponent<Target>()->value, 200) << "the outer one wins";
    EXPECT_EQ(front.GetComponent<AllKinds>()->text, "front");
    // Bank's override wrote Bank/Counter, a path in Bank's terms, so a placed door can point at an
    // object outside itself but within the bank.
    EXPECT_EQ(front.GetComponent<AllKinds>()->object.Get(), At(bank, "Counter"));
    EXPECT_EQ(front.GetComponent<Target>()->self.Get(), &front);
}

TEST(SceneInstance, AKeptTemplateThatPlacesAnotherCopiesWithItsReferencesInside) {
    TempAssets assets;
    assets.Write("templates/Door.template.json", kDoor);
    assets.Write("templates/Bank.template.json", kBank);
    assets.Write("scenes/Street.scene.json", R"({"templates": ["Bank"]})");
    TestLibrary library(assets.root());
    PreparedScene scene = ReadScene(library, "Street");
    // Only the kept Bank is listed; the Door it places does not become a template of the scene.
    ASSERT_EQ(scene.templates.size(), 1u);
    std::unique_ptr<GameObject> copy = CopyTemplate(*scene.templates.front());
    GameObject& front = *At(*copy, "Front");
    // Compared with the copy's own objects: a copy whose references still led to the original
    // template would fail here.
    EXPECT_EQ(front.GetComponent<AllKinds>()->object.Get(), At(*copy, "Counter"));
    EXPECT_EQ(front.GetComponent<Target>()->self.Get(), &front);
    EXPECT_EQ(At(front, "LeftLeaf")->GetComponent<Target>()->value, 20);
}

// Runs once per BadCase: what describes the case, files holds the path and text pairs to write,
// and message is the complete expected error.
class SceneInstanceBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(SceneInstanceBadInput, FailsWithOneMessageNamingFileObjectAndField) {
    const BadCase& c = GetParam();
    TempAssets assets;
    assets.Write("templates/Door.template.json", kDoor);
    for (const auto& [path, text] : c.files)
        assets.Write(path, text);
    TestLibrary library(assets.root());
    try {
        ReadScene(library, "Bad");
        // FAIL returns from the test, so reaching it means ReadScene accepted bad data. Another
        // exception type is not caught here and fails the test through GoogleTest.
        FAIL() << c.what << ": no error";
    } catch (const DataError& e) {
        EXPECT_EQ(std::string(e.what()), c.message) << c.what;
    }
}

// Wraps the text of one or more overrides, comma separated, into a scene with a single door named
// D. The name differs from the template's, so the messages show which of the two is meant.
std::string PlacedWith(const std::string& overrides) {
    return R"({"objects": [{"instance": "Door", "name": "D", "overrides": [)" + overrides + "]}]}";
}

// The place in a message tells whose file is at fault. A bad override is reported in the scene,
// under the instance's name: a self of "Door" fails because the object is called D there. A cycle
// is reported in the template that closes it: reading A places B, and B placing A again gives A ->
// B -> A, found in B's file at A/B. The long name has 300 bytes against a limit of 256.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneInstanceBadInput,
    testing::Values(
        BadCase{"an override of a field the component does not have",
                {{kScene, PlacedWith(R"({"object": "LeftLeaf", "type": "DataTarget",
                                         "fields": {"valeu": 3}})")}},
                kFile + ": D/LeftLeaf: DataTarget.valeu: unknown field"},
        BadCase{"an override of a value of the wrong kind",
                {{kScene, PlacedWith(R"({"type": "DataTarget", "fields": {"value": "3"}})")}},
                kFile + ": D: DataTarget.value: expected an integer, found a string \"3\""},
        BadCase{"an override's reference in the template's terms",
                {{kScene, PlacedWith(R"({"type": "DataTarget", "fields": {"self": "Door"}})")}},
                kFile + ": D: DataTarget.self: reference points nowhere: \"Door\""},
        BadCase{"an override of an object the template does not have",
                {{kScene, PlacedWith(R"({"object": "MiddleLeaf", "active": false})")}},
                kFile + ": D: overrides[0]: override points nowhere: no object \"MiddleLeaf\" in "
                        "the instance"},
        BadCase{"an override of a component the object does not have",
                {{kScene, PlacedWith(R"({"object": "RightLeaf", "type": "DataTarget",
                                         "fields": {}})")}},
                kFile + ": D/RightLeaf: override of a component the object does not have: "
                        "DataTarget"},
        BadCase{"an unknown key of an object override",
                {{kScene, PlacedWith(R"({"object": "RightLeaf", "activ": false})")}},
                kFile + ": D/RightLeaf: activ: unknown key (an override has object and active, "
                        "position, rotation, scale; or object, type, enabled, fields)"},
        BadCase{"an instance with children of its own",
                {{kScene, R"({"objects": [{"instance": "Door", "children": []}]})"}},
                kFile + ": Door: children: unknown key (an instance has instance, name, active, "
                        "position, rotation, scale, overrides)"},
        BadCase{"an instance's name longer than any object's",
                {{kScene, R"({"objects": [{"instance": "Door", "name": ")" + std::string(300, 'd') +
                              R"("}]})"}},
                kFile + ": name: a name of at most 256 bytes is expected, found 300"},
        BadCase{"an instance named by a number",
                {{kScene, R"({"objects": [{"instance": "Door", "name": 2}]})"}},
                kFile + ": name: expected a string, found an integer 2"},
        BadCase{"a missing template",
                {{kScene, R"({"objects": [{"instance": "Window"}]})"}},
                kFile + ": instance: missing template \"Window\" (no file "
                        "assets/templates/Window.template.json)"},
        BadCase{"a template that places itself",
                {{kScene, R"({"objects": [{"instance": "Loop"}]})"},
                 {"templates/Loop.template.json",
                  R"({"children": [{"instance": "Loop", "name": "Again"}]})"}},
                "assets/templates/Loop.template.json: Loop: instance: templates place each other "
                "in a cycle: Loop -> Loop"},
        BadCase{"two templates that place each other, reached through a kept template",
                {{kScene, R"({"templates": ["A"]})"},
                 {"templates/A.template.json", R"({"children": [{"instance": "B"}]})"},
                 {"templates/B.template.json", R"({"children": [{"instance": "A"}]})"}},
                "assets/templates/B.template.json: A/B: instance: templates place each other in "
                "a cycle: A -> B -> A"}));

}  // namespace
}  // namespace teller::datatest
