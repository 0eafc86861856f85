#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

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

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

class WritingBack : public testing::Test {
protected:
    void SetUp() override {
        engine.log().SetStderr(false);
        temp.Write("scenes/Tuned.scene.json", kScene);
        scenes.LoadScene("Tuned");
    }
    Target& counter() { return *engine.activeScene()->roots().front()->GetComponent<Target>(); }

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
    std::string expected = kScene;
    expected.replace(expected.find("\"value\": 1"), 10, "\"value\": 42");
    EXPECT_EQ(ReadText(temp.root().File("scenes/Tuned.scene.json")), expected);
    EXPECT_EQ(edits.pending(), 0u);
}

TEST_F(WritingBack, ObjectsMadeWhilePlayingAndReferencesAreReportedNotWritten) {
    GameObject& made = engine.activeScene()->CreateObject("Spawned");
    Target& spawned = made.AddComponent<Target>();
    edits.Record(spawned, "value");
    edits.Record(counter(), "self");
    const std::string report = edits.WriteBack(scenes.assetRoot(), *engine.activeScene());
    EXPECT_NE(report.find("Spawned DataTarget.value: not in assets/scenes/Tuned.scene.json"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Counter DataTarget.self: not written"), std::string::npos) << report;
    EXPECT_EQ(ReadText(temp.root().File("scenes/Tuned.scene.json")), kScene);
}

}  // namespace
}  // namespace teller::datatest
