/*
 * Edits scene, material and template files under a running engine and checks what reaches the live
 * objects. The fixture writes good files to a temporary asset folder, loads a scene from them, and
 * gives each test Edit, which rewrites a file and makes HotReload check at once. Tests then look
 * at the objects and at the text of lastReport. Value changes are applied in place, while broken
 * files and structural changes must leave the objects as they were. The second fixture adds a
 * scene built from nested templates with an override.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/world/HotReload.h"
#include "platform/world/SceneManager.h"

namespace teller::datatest {

namespace {

// The tests edit this text by literal search, so its spacing and key order must keep matching the
// fragments they pass to Replace.
constexpr const char* kScene = R"({
  "name": "Live",
  "objects": [
    { "name": "Thing", "position": [1, 2, 3],
      "components": [{ "type": "DataTarget", "fields": { "value": 1 } }] },
    { "name": "Painted",
      "components": [{ "type": "DataAllKinds",
                       "fields": { "text": "old", "material": "materials/Paint.material.json" } }] }
  ]
})";

constexpr const char* kMaterial = R"({ "color": [1, 0, 0], "label": "red" })";

std::string Replace(std::string text, std::string_view from, std::string_view to) {
    // Changes the first match. If the fragment is absent, find gives npos and replace throws, so
    // an outdated fragment fails the test instead of editing nothing.
    text.replace(text.find(from), from.size(), to);
    return text;
}

class HotReloading : public testing::Test {
protected:
    void SetUp() override {
        engine.log().SetStderr(false);
        engine.log().AddSink(log);
        // The files must exist before LoadScene reads them, and the Material kind must be
        // registered before the scene's reference to one is loaded.
        temp.Write("scenes/Live.scene.json", kScene);
        temp.Write("materials/Paint.material.json", kMaterial);
        scenes.assets().RegisterReflected<Material>();
        reload = &engine.EmplaceSystem<HotReload>(engine, scenes);
        scenes.LoadScene("Live");
    }
    // Writes a file as an editor would, a moment later than the last write.
    void Edit(std::string_view relative, std::string_view text) {
        temp.Write(relative, text);
        const auto file = temp.root().File(relative);
        // Two writes in quick succession can get the same time stamp. The growing offset puts each
        // edit at least a second past the previous one, so the change can be seen.
        std::filesystem::last_write_time(
            file, std::filesystem::last_write_time(file) + std::chrono::seconds(++edits));
        reload->CheckNow();
    }
    GameObject& Object(std::string_view name) {
        // Searches the root objects of the active scene and not their children, so the name must
        // belong to a root.
        for (const auto& root : engine.activeScene()->roots())
            if (root->name() == name)
                return *root;
        throw std::logic_error("no object");
    }
    Target& thing() { return *Object("Thing").GetComponent<Target>(); }
    AllKinds& painted() { return *Object("Painted").GetComponent<AllKinds>(); }

    TempAssets temp;
    Engine engine;
    // Built from engine and temp in its initializer, so it has to stay declared after both.
    SceneManager& scenes = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
    HotReload* reload = nullptr;
    int edits = 0;
};

TEST_F(HotReloading, ChangedValuesReachTheLiveObjectsAndTheRestStaysAsPlayed) {
    painted().text = "typed while playing";  // not edited in the file: kept
    Edit("scenes/Live.scene.json",
         Replace(Replace(kScene, R"("value": 1)", R"("value": 5)"), "[1, 2, 3]", "[4, 5, 6]"));
    EXPECT_EQ(thing().value, 5);
    EXPECT_EQ(Object("Thing").transform().localPosition(), Vec3(4, 5, 6));
    EXPECT_EQ(painted().text, "typed while playing");
    // The two are the component's value and the object's position, which counts as one value
    // despite its three numbers.
    EXPECT_NE(reload->lastReport().find("2 value(s) applied"), std::string::npos)
        << reload->lastReport();
}

TEST_F(HotReloading, EditsThatCannotBeAppliedLiveAreReportedAndChangeNothing) {
    struct Case {
        const char* what;
        std::string text;
        const char* report;
    };
    // The first two texts also set the value to 9, so a partly applied edit would show as
    // something other than 1.
    const Case cases[] = {
        {"malformed JSON", Replace(kScene, R"("value": 1 })", R"("value": 9 )"),
         "keeps its last good data"},
        {"unknown field", Replace(kScene, R"("value": 1)", R"("value": 9, "valeu": 2)"),
         "keeps its last good data"},
        {"object added", Replace(kScene, R"({ "name": "Painted",)", R"({ "name": "New" },
    { "name": "Painted",)"),
         "needs a restart"},
        {"component type changed",
         Replace(kScene, R"("type": "DataTarget", "fields": { "value": 1 })",
                 R"("type": "DataProbe")"),
         "needs a restart"},
    };
    for (const Case& c : cases) {
        Edit("scenes/Live.scene.json", c.text);
        EXPECT_EQ(thing().value, 1) << c.what;
        EXPECT_NE(reload->lastReport().find(c.report), std::string::npos)
            << c.what << ": " << reload->lastReport();
        // Without this the next case would be compared with a bad file instead of the good one.
        Edit("scenes/Live.scene.json", kScene);  // back to the good file
    }
}

TEST_F(HotReloading, AMaterialFileIsReplacedInPlaceForEveryHolder) {
    // Taken before the edit, so the comparison below tells assignment into the existing material
    // from replacement by a new one.
    Material* held = painted().material.Get();
    ASSERT_NE(held, nullptr);
    Edit("materials/Paint.material.json", R"({ "color": [0, 0, 1], "label": "blue" })");
    EXPECT_EQ(painted().material.Get(), held) << "the holders keep the same asset";
    EXPECT_EQ(held->label, "blue");
    Edit("materials/Paint.material.json", R"({ "color": [0, 0, 1], "label": )");
    EXPECT_EQ(held->label, "blue") << "a broken file leaves the last good data";
    EXPECT_NE(reload->lastReport().find("keeps its last good data"), std::string::npos);
}

// A shelf placed twice: the second instance has a value of its own. Each holds a tin, a template
// of its own.
constexpr const char* kShelf = R"({
  "children": [
    { "name": "Box", "position": [0, 1, 0],
      "components": [{ "type": "DataTarget", "fields": { "value": 1 } }] },
    { "instance": "Tin" }
  ]
})";

constexpr const char* kTin =
    R"({ "components": [{ "type": "DataTarget", "fields": { "value": 10 } }] })";

// The first instance has no name of its own and is found as "Shelf", after its template; the
// second is found as "Tall".
constexpr const char* kShop = R"({
  "objects": [
    { "instance": "Shelf" },
    { "instance": "Shelf", "name": "Tall", "overrides": [
        { "object": "Box", "type": "DataTarget", "fields": { "value": 3 } } ] }
  ]
})";

class HotReloadingTemplates : public HotReloading {
protected:
    void SetUp() override {
        // The templates go out before either scene loads. Shop is loaded last because Object looks
        // in the active scene.
        temp.Write("templates/Shelf.template.json", kShelf);
        temp.Write("templates/Tin.template.json", kTin);
        temp.Write("scenes/Shop.scene.json", kShop);
        HotReloading::SetUp();
        scenes.LoadScene("Shop");
    }
    GameObject& Box(std::string_view shelf) {
        return Object(shelf).transform().Find("Box")->gameObject();
    }
    int Value(std::string_view shelf) { return Box(shelf).GetComponent<Target>()->value; }
};

TEST_F(HotReloadingTemplates, APlacedTemplatesEditReachesEveryInstanceButWhatOneOverrides) {
    // Three values are applied: the position of both boxes, plus the value of the first shelf's
    // box. The second box keeps its overridden 3.
    Edit("templates/Shelf.template.json",
         Replace(Replace(kShelf, R"("value": 1)", R"("value": 7)"), "[0, 1, 0]", "[0, 2, 0]"));
    EXPECT_EQ(Value("Shelf"), 7);
    EXPECT_EQ(Value("Tall"), 3) << "the instance's own value wins";
    EXPECT_EQ(Box("Shelf").transform().localPosition(), Vec3(0, 2, 0));
    EXPECT_EQ(Box("Tall").transform().localPosition(), Vec3(0, 2, 0));
    EXPECT_NE(reload->lastReport().find("assets/templates/Shelf.template.json: 3 value(s) applied"),
              std::string::npos)
        << reload->lastReport();

    // A template placed inside the placed one: its edit reaches both shelves' tins.
    Edit("templates/Tin.template.json", Replace(kTin, R"("value": 10)", R"("value": 11)"));
    for (const char* shelf : {"Shelf", "Tall"})
        EXPECT_EQ(Object(shelf).transform().Find("Tin")->gameObject().GetComponent<Target>()->value,
                  11)
            << shelf;

    // The scene's override, edited, reaches its instance alone.
    Edit("scenes/Shop.scene.json", Replace(kShop, R"("value": 3)", R"("value": 4)"));
    EXPECT_EQ(Value("Tall"), 4);
    // Still 7 from the first edit: reloading the scene file does not put template values back.
    EXPECT_EQ(Value("Shelf"), 7);
}

TEST_F(HotReloadingTemplates, APlacedTemplatesBadEditIsReportedAndChangesNothing) {
    const struct {
        const char* what;
        std::string text;
        const char* report;
    } cases[] = {
        {"unknown field", Replace(kShelf, R"("value": 1)", R"("valeu": 7)"),
         "keeps its last good data"},
        {"object added", Replace(kShelf, R"({ "name": "Box",)", R"({ "name": "Lid" },
    { "name": "Box",)"),
         "needs a restart"},
    };
    for (const auto& c : cases) {
        Edit("templates/Shelf.template.json", c.text);
        // Looks at the shelf without an override, because the 3 set on the other one would hide a
        // change coming from the template.
        EXPECT_EQ(Value("Shelf"), 1) << c.what;
        EXPECT_NE(reload->lastReport().find(c.report), std::string::npos)
            << c.what << ": " << reload->lastReport();
        Edit("templates/Shelf.template.json", kShelf);
    }
}

}  // namespace
}  // namespace teller::datatest
