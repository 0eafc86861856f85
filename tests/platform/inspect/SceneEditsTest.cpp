/*
 * Checks that values changed while a scene runs can be written back to the scene's JSON file.
 * Edits are recorded as a component and a field name, then one call writes what it can and returns
 * a report on the rest. The first fixture compares the file as text, so a change to layout or key
 * order fails as well. The second part places a template twice and expects an edit to end up as an
 * override of the one instance, leaving the template file as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/inspect/SceneEdits.h"
#include "platform/world/SceneManager.h"

namespace teller::datatest {
namespace {

// Written as the scene writer writes: two-space indents, keys in the author's order.
constexpr const char* kScene = R"({
  "name": "Tuned",
  "objects": [
    {
      "name": "Counter",
      "components": [
        {
          "type": "DataTarget",
          "fields": {
            "value": 1,
            "self": "Counter"
          }
        }
      ]
    }
  ]
}
)";

// The second, empty iterator marks the end of the stream, so the whole file is read, line breaks
// included. A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WritingBack : public testing::Test {
protected:
    // The file has to be on disk before the scene is loaded, and the tests later write back into
    // that same copy.
    void SetUp() override {
        engine.log().SetStderr(false);
        temp.Write("scenes/Tuned.scene.json", kScene);
        scenes.LoadScene("Tuned");
    }
    // Goes through the active scene on every call and takes its first root, so it relies on the
    // scene holding Counter and on that object having a Target.
    Target& counter() { return *engine.activeScene()->roots().front()->GetComponent<Target>(); }

    // Stays above the scene manager, which is built from this object's root.
    TempAssets temp;
    Engine engine;
    SceneManager& scenes = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    SceneEdits edits;
};

TEST_F(WritingBack, OnlyTheEditedValueChangesInTheFile) {
    counter().value = 42;
    edits.Record(counter(), "value");
    edits.Record(counter(), "value");  // one edit, however often it was dragged
    EXPECT_EQ(edits.pending(), 1u);
    const std::string report = edits.WriteBack(scenes.assetRoot(), *engine.activeScene());
    EXPECT_NE(report.find("1 value(s) written"), std::string::npos) << report;
    // Replaces the ten characters of "value": 1 in the original text and compares everything,
    // which proves that indents, key order and the final line break are kept.
    std::string expected = kScene;
    expected.replace(expected.find("\"value\": 1"), 10, "\"value\": 42");
    EXPECT_EQ(ReadText(temp.root().File("scenes/Tuned.scene.json")), expected);
    EXPECT_EQ(edits.pending(), 0u);
}

TEST_F(WritingBack, ObjectsMadeWhilePlayingAndReferencesAreReportedNotWritten) {
    GameObject& made = engine.activeScene()->CreateObject("Spawned");
    Target& spawned = made.AddComponent<Target>();
    edits.Record(spawned, "value");
    // A reference to another object is recorded like a value but refused when written, so the
    // report names it and the file keeps its text.
    edits.Record(counter(), "self");
    const std::string report = edits.WriteBack(scenes.assetRoot(), *engine.activeScene());
    EXPECT_NE(report.find("Spawned DataTarget.value: not in assets/scenes/Tuned.scene.json"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Counter DataTarget.self: not written"), std::string::npos) << report;
    EXPECT_EQ(ReadText(temp.root().File("scenes/Tuned.scene.json")), kScene);
}

// A scene that places a shelf twice; the second instance already has a value of its own.
constexpr const char* kShelf = R"({
  "components": [{ "type": "DataTarget", "fields": { "value": 1 } }],
  "children": [{ "name": "Box", "components": [{ "type": "DataTarget" }] }]
})";

// The first instance keeps the template's name, Shelf, and its value of 1. Tall replaces that with
// 3. Box sets no value in the template, so it starts from the type's default.
constexpr const char* kShop = R"({
  "objects": [
    { "instance": "Shelf" },
    { "instance": "Shelf", "name": "Tall", "overrides": [
        { "type": "DataTarget", "fields": { "value": 3 } } ] }
  ]
})";

TEST(WritingBackPlaced, AnEditInsideAnInstanceBecomesThatInstancesOverride) {
    TempAssets temp;
    temp.Write("templates/Shelf.template.json", kShelf);
    temp.Write("scenes/Shop.scene.json", kShop);
    Engine engine;
    engine.log().SetStderr(false);
    SceneManager& scenes = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    scenes.LoadScene("Shop");
    // Searches the active scene on each call, so after the scene is loaded again it returns the
    // new components and not pointers into the old scene.
    auto target = [&](std::string_view path) {
        return engine.activeScene()->FindObject(path)->GetComponent<Target>();
    };
    SceneEdits edits;
    target("Shelf/Box")->value = 5;  // no override yet: one is added
    edits.Record(*target("Shelf/Box"), "value");
    target("Tall")->value = 8;  // its override is updated
    edits.Record(*target("Tall"), "value");
    // Added while playing: no override could name it.
    GameObject& made =
        engine.activeScene()->CreateObject("Made", engine.activeScene()->FindObject("Tall"));
    // Its parent Tall is in the scene file but the object is not, so the edit is reported under
    // the path Tall/Made while the other two are written.
    edits.Record(made.AddComponent<Target>(), "value");
    const std::string report = edits.WriteBack(scenes.assetRoot(), *engine.activeScene());
    EXPECT_NE(report.find("2 value(s) written"), std::string::npos) << report;
    EXPECT_NE(report.find("Tall/Made DataTarget.value: not in"), std::string::npos) << report;
    // Writing to the template would have changed both shelves, so its text must stay the same to
    // the last character.
    EXPECT_EQ(ReadText(temp.root().File("templates/Shelf.template.json")), kShelf);
    const auto file = nlohmann::json::parse(ReadText(temp.root().File("scenes/Shop.scene.json")));
    // An override for a child names it by its path inside the instance, "Box". One for the
    // instance's own root, as in the next check, carries no "object" key.
    EXPECT_EQ(file["objects"][0]["overrides"],
              nlohmann::json::parse(
                  R"([{"object": "Box", "type": "DataTarget", "fields": {"value": 5}}])"));
    // The 3 becomes 8 in the existing entry. A second entry for the same field would fail this
    // comparison.
    EXPECT_EQ(file["objects"][1]["overrides"],
              nlohmann::json::parse(R"([{"type": "DataTarget", "fields": {"value": 8}}])"));

    // The scene loads again with the values written.
    scenes.LoadScene("Shop");
    EXPECT_EQ(target("Shelf/Box")->value, 5);
    // The neighbours show how narrow the edits are: Shelf keeps the template's 1, and the box in
    // Tall keeps its default of 0 although the box in Shelf is now 5.
    EXPECT_EQ(target("Shelf")->value, 1);
    EXPECT_EQ(target("Tall")->value, 8);
    EXPECT_EQ(target("Tall/Box")->value, 0);
}

}  // namespace
}  // namespace teller::datatest
