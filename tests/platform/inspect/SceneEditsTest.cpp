#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/inspect/SceneEdits.h"
#include "platform/world/SceneReader.h"

namespace teller::datatest {
namespace {

constexpr const char* kDoor = R"({"components": [{"type": "DataTarget", "fields": {"value": 1}}],
  "children": [{"name": "LeftLeaf", "components": [{"type": "DataTarget"}]}]})";

nlohmann::json ReadFile(const TempAssets& assets, const std::string& relative) {
    std::ifstream in(assets.root().File(relative));
    return nlohmann::json::parse(in);
}

// An edit of an object that the scene places with a template becomes an override of that
// instance: the template, and every other instance of it, stay as they were.
TEST(SceneEdits, AnEditInsideAPlacedTemplateBecomesTheInstancesOverride) {
    TempAssets assets;
    assets.Write("templates/Door.template.json", kDoor);
    assets.Write("scenes/Street.scene.json", R"({"objects": [
      {"instance": "Door"},
      {"instance": "Door", "name": "Back", "overrides": [
          {"object": "LeftLeaf", "type": "DataTarget", "fields": {"value": 5}}]},
      {"name": "Lamp", "components": [{"type": "DataTarget"}]}]})");
    TestLibrary library(assets.root());
    Scene scene("Street");
    for (auto& r : ReadScene(library, "Street").roots)
        scene.Insert(std::move(r));

    SceneEdits edits;
    const auto edit = [&](const char* path, int value) {
        Target& t = *scene.FindObject(path)->GetComponent<Target>();
        t.value = value;
        edits.Record(t, "value");
    };
    edit("Door", 2);
    edit("Back/LeftLeaf", 6);
    edit("Lamp", 7);
    const std::string report = edits.WriteBack(assets.root(), scene);
    EXPECT_NE(report.find("3 value(s) written"), std::string::npos) << report;

    const nlohmann::json file = ReadFile(assets, "scenes/Street.scene.json");
    EXPECT_EQ(file["objects"][0]["overrides"],
              nlohmann::json::parse(R"([{"type": "DataTarget", "fields": {"value": 2}}])"));
    EXPECT_EQ(file["objects"][1]["overrides"],
              nlohmann::json::parse(
                  R"([{"object": "LeftLeaf", "type": "DataTarget", "fields": {"value": 6}}])"))
        << "the instance's own override is changed, not added to";
    EXPECT_EQ(file["objects"][2]["components"][0]["fields"]["value"], 7);
    EXPECT_EQ(ReadFile(assets, "templates/Door.template.json"), nlohmann::json::parse(kDoor));

    // And the file reads back with the edited values.
    PreparedScene again = ReadScene(library, "Street");
    EXPECT_EQ(again.roots[0]->GetComponent<Target>()->value, 2);
    EXPECT_EQ(again.roots[1]->transform().Find("LeftLeaf")->gameObject().GetComponent<Target>()->value,
              6);
    EXPECT_EQ(again.roots[0]->transform().Find("LeftLeaf")->gameObject().GetComponent<Target>()->value,
              0);
}

}  // namespace
}  // namespace teller::datatest
