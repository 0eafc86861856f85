// The renderer's warm-up for a scene read ahead: while the read scene waits for its activation,
// every frame still shows the active scene whole, and the new scene's first frame is the frame a
// cold load of it draws, whatever changed in it after the warm-up.

#include <gtest/gtest.h>

#include <string>

#include "platform/data/TempAssets.h"
#include "platform/render/Material.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Texture.h"
#include "platform/ui/UiAssets.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/SceneManager.h"

#include "WindowTest.h"

namespace teller {
namespace {

// A lit, shadowed box on a textured floor, seen from above at half resolution, a see-through
// pane and an interface picture: every stage of the warm-up has something to do.
constexpr const char* kNextScene = R"({"objects": [
  {"name": "Camera", "position": [0, 4, -5], "rotation": [38, 0, 0], "components": [
    {"type": "Camera", "fields": {"background": "#00FF00", "renderScale": 0.5}}]},
  {"name": "Sun", "rotation": [50, 30, 0], "components": [
    {"type": "DirectionalLight", "fields": {"shadowMapSize": 256}}]},
  {"name": "Floor", "components": [
    {"type": "MeshFilter", "fields": {"mesh": "meshes/Floor.mesh.json"}},
    {"type": "MeshRenderer", "fields": {"material": "materials/Floor.material.json"}}]},
  {"name": "Box", "position": [0, 0.5, 0], "components": [
    {"type": "MeshFilter", "fields": {"mesh": "meshes/Box.mesh.json"}},
    {"type": "MeshRenderer", "fields": {"material": "materials/Box.material.json"}}]},
  {"name": "Pane", "position": [1.5, 0.6, -1], "components": [
    {"type": "MeshFilter", "fields": {"mesh": "meshes/Box.mesh.json"}},
    {"type": "MeshRenderer", "fields": {"material": "materials/Pane.material.json"}}]},
  {"name": "Canvas", "components": [
    {"type": "Canvas"},
    {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1]}}],
   "children": [{"name": "Badge", "components": [
    {"type": "RectTransform", "fields": {"anchorMin": [0.1, 0.1], "anchorMax": [0.1, 0.1],
                                         "sizeDelta": [200, 200]}},
    {"type": "Image", "fields": {"sprite": "textures/Badge.png"}}]}]}
]})";

class SceneWarmUp : public fixture::BlueWindowTest {
protected:
    void SetUp() override {
        BlueWindowTest::SetUp();
        if (IsSkipped())
            return;
        assets_.Write("scenes/Next.scene.json", kNextScene);
        assets_.Write("meshes/Floor.mesh.json", R"({"primitive": "box", "size": [8, 0.1, 8]})");
        assets_.Write("meshes/Box.mesh.json", R"({"primitive": "box", "size": [1, 1, 1]})");
        assets_.Write("materials/Floor.material.json",
                      R"({"color": "#FFFFFF", "texture": "textures/Floor.png"})");
        assets_.Write("materials/Box.material.json", R"({"color": "#FF0000"})");
        assets_.Write("materials/Pane.material.json", R"({"color": "#FFFFFF", "opacity": 0.5})");
        PixelImage checks{8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 255)};
        for (int i = 0; i < 8 * 8; i += 2)
            checks.rgba[static_cast<std::size_t>(i) * 4 + 1] = 90;
        std::filesystem::create_directories(assets_.root().dir / "textures");
        ASSERT_TRUE(WritePng((assets_.root().dir / "textures/Floor.png").string(), checks));
        for (std::size_t i = 0; i < checks.rgba.size(); ++i)
            checks.rgba[i] = i % 4 == 3 ? 255 : 200;
        ASSERT_TRUE(WritePng((assets_.root().dir / "textures/Badge.png").string(), checks));
        scenes_ = &engine_->EmplaceSystem<SceneManager>(*engine_, assets_.root());
        RegisterRenderAssets(scenes_->assets());
        RegisterUiAssets(scenes_->assets());
        engine_->EmplaceSystem<UiSystem>();
    }

    // Frames until the load is read, then `extra` more: the warm-up has its frames.
    void FramesWhileHeld(SceneLoadOperation& op, int extra) {
        for (int i = 0; i < 2000 && !op.isRead(); ++i) {
            ExpectTheActiveSceneWhole(Frame());
            scenes_->FinishReading();
        }
        ASSERT_TRUE(op.isRead());
        for (int i = 0; i < extra; ++i)
            ExpectTheActiveSceneWhole(Frame());
    }
    // The test scene shows only its blue background: no pixel of the warm-up, nowhere cut short.
    static void ExpectTheActiveSceneWhole(const PixelImage& frame) {
        ASSERT_GT(frame.width, 0);
        for (const auto& [x, y] : {std::pair{0, 0},
                                   {frame.width - 1, frame.height - 1},
                                   {frame.width / 2, frame.height / 2},
                                   {0, frame.height - 1},
                                   {1, 1}}) {
            const Color c = frame.At(x, y);
            ASSERT_TRUE(IsBackground(c))
                << "pixel " << x << "," << y << " is " << c.r << " " << c.g << " " << c.b;
        }
    }
    // The next scene as a load without any warm-up draws it (the same renderer, later).
    PixelImage ColdFrame() {
        scenes_->LoadScene("Next");
        Frame();
        return Frame();
    }
    static int DifferingPixels(const PixelImage& a, const PixelImage& b) {
        int differing = 0;
        for (std::size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); i += 4)
            for (std::size_t c = 0; c < 3; ++c)
                if (std::abs(a.rgba[i + c] - b.rgba[i + c]) > 2) {
                    ++differing;
                    break;
                }
        return differing;
    }

    datatest::TempAssets assets_;
    SceneManager* scenes_ = nullptr;
};

TEST_F(SceneWarmUp, TheActiveSceneDrawsWholeWhileTheNextIsWarmedAndItsFirstFrameIsAsDrawnCold) {
    const auto op = scenes_->LoadSceneAsync("Next");
    FramesWhileHeld(*op, 20);
    op->SetAllowSceneActivation(true);
    Frame();  // the switch happens at this frame's end
    ASSERT_EQ(scenes_->activeSceneName(), "Next");
    const PixelImage warmed = Frame();
    const PixelImage cold = ColdFrame();
    ASSERT_EQ(warmed.rgba.size(), cold.rgba.size());
    EXPECT_EQ(DifferingPixels(warmed, cold), 0);
    EXPECT_GT(warmed.DistinctColors(), 10) << "the box, its shadow and the floor's checks show";
    const Color badge = warmed.At(warmed.width / 10, warmed.height * 9 / 10);
    EXPECT_NEAR(badge.r, 200 / 255.0f, 0.02f) << "the picture shows";
}

TEST_F(SceneWarmUp, WhatChangesAfterTheWarmUpShowsInTheFirstFrame) {
    const auto op = scenes_->LoadSceneAsync("Next");
    FramesWhileHeld(*op, 20);
    // A designer's edit (or a game's) between the read and the switch: the box turns yellow,
    // the floor's picture and the interface's white.
    scenes_->assets().Load<Material>("materials/Box.material.json")->color = {1, 1, 0, 1};
    scenes_->assets().Load<Texture>("textures/Floor.png")->Fill(Color::White());
    scenes_->assets().Load<Texture>("textures/Badge.png")->Fill(Color::White());
    op->SetAllowSceneActivation(true);
    Frame();
    const PixelImage warmed = Frame();
    const PixelImage cold = ColdFrame();
    EXPECT_EQ(DifferingPixels(warmed, cold), 0);
    const Camera* camera = engine_->activeScene()->FirstEnabled<Camera>();
    ASSERT_NE(camera, nullptr);
    const Color box = PixelAt(warmed, *camera, {0, 1.0f, -0.2f});
    EXPECT_GT(box.g, 0.3f) << "yellow, not the red the warm-up saw";
    EXPECT_GT(warmed.At(warmed.width / 10, warmed.height * 9 / 10).r, 0.97f) << "a white picture";
}

// An ID card's picture, say, that nothing decoded ahead (the decoding threads busy or behind):
// the warm-up waits for it without holding the switch up, and its first frame shows it.
TEST_F(SceneWarmUp, APictureNotDecodedAheadShowsInTheFirstFrameThatDrawsIt) {
    const auto op = scenes_->LoadSceneAsync("Next");
    FramesWhileHeld(*op, 0);
    auto box = scenes_->assets().Load<Material>("materials/Box.material.json");
    box->color = Color::White();
    const auto red = Texture::Deferred(4, 4, [] {
        std::vector<std::uint8_t> rgba(4 * 4 * 4, 0);
        for (std::size_t i = 0; i < rgba.size(); i += 4)
            rgba[i] = rgba[i + 3] = 255;
        return rgba;
    });
    box->texture = Asset<Texture>::Of(red, "textures/Red.png");
    for (int i = 0; i < 20; ++i)
        ExpectTheActiveSceneWhole(Frame());
    ASSERT_FALSE(red->isDecoded()) << "the warm-up left it to its first use";
    op->SetAllowSceneActivation(true);
    Frame();
    ASSERT_EQ(scenes_->activeSceneName(), "Next");
    const PixelImage first = Frame();
    const Camera* camera = engine_->activeScene()->FirstEnabled<Camera>();
    ASSERT_NE(camera, nullptr);
    const Color shown = PixelAt(first, *camera, {0, 1.0f, -0.2f});
    EXPECT_GT(shown.r, 0.3f);
    EXPECT_LT(shown.g, 0.1f) << "its red, not a blank or white box";
    EXPECT_LT(shown.b, 0.1f);
}

TEST_F(SceneWarmUp, AReadThatFailsWarmsNothingAndTheActiveSceneGoesOn) {
    assets_.Write("materials/Box.material.json", R"({"colour": "#FF0000"})");
    engine_->log().SetStderr(false);
    const auto op = scenes_->LoadSceneAsync("Next");
    op->SetAllowSceneActivation(true);
    for (int i = 0; i < 2000 && !op->isDone(); ++i) {
        ExpectTheActiveSceneWhole(Frame());
        scenes_->FinishReading();
    }
    ASSERT_TRUE(op->failed());
    EXPECT_NE(op->error().find("materials/Box.material.json"), std::string::npos) << op->error();
    for (int i = 0; i < 5; ++i)
        ExpectTheActiveSceneWhole(Frame());
    EXPECT_EQ(scenes_->activeSceneName(), "Test");
}

}  // namespace
}  // namespace teller
