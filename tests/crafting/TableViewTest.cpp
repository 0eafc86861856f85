// The grinding barrier, read from the game scene, against the table view the player sees while
// grinding: wherever the barrier lets the grinder's centre go, that centre stays on screen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameFixture.h"
#include "core/GameRun.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/world/Camera.h"
#include "platform/world/SceneReader.h"

namespace teller::craftingtest {
namespace {

using nlohmann::json;

// The game scene as the game reads it, templates placed.
struct GameScene {
    AssetLibrary assets{AssetRoot::At(idchecktest::GameAssets())};
    PreparedScene scene;

    GameScene() {
        const std::filesystem::path dir = idchecktest::GameAssets();
        assets.Register<AnimatorController>(
            [dir](const AssetSource& s) { return LoadAnimatorController(dir, s.path); });
        assets.Register<AnimationClip>(
            [dir](const AssetSource& s) { return LoadAnimationClip(dir, s.path); });
        RegisterRenderAssets(assets);
        RegisterAudioAssets(assets);
        scene = ReadScene(assets, "Game");
    }

    // A slash path of object names from the scene's top level.
    GameObject& At(std::string_view path) {
        const auto slash = path.find('/');
        for (auto& top : scene.roots) {
            if (top->name() != path.substr(0, slash))
                continue;
            if (slash == std::string_view::npos)
                return *top;
            if (Transform* t = top->transform().Find(path.substr(slash + 1)))
                return t->gameObject();
        }
        throw std::runtime_error("no object " + std::string(path));
    }
    Vec3 Position(std::string_view path) { return At(path).transform().localPosition(); }
};

Vec3 ReadVec3(const json& a) {
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

const json& FieldsOf(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["type"] == type)
            return c["fields"];
    throw std::runtime_error("no " + type);
}

TEST(TableView, ShowsEveryPlaceTheBarrierLetsTheGrinderReach) {
    GameScene scene;
    Transform& view = scene.At("Views/Table").transform();

    testing::GameFixture f;
    GameObject& eye = f.engine.activeScene()->CreateObject("Eye");
    eye.transform().SetPosition(view.localPosition());
    eye.transform().SetRotation(view.localRotation());
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = scene.At("CameraRig").GetComponent<VirtualCamera>()->fieldOfView;

    std::ifstream grinderFile(idchecktest::GameAssets() / "templates" / "Grinder.template.json");
    const json grinder = json::parse(grinderFile);
    const Vec3 grinderSize = ReadVec3(FieldsOf(grinder, "BoxCollider")["size"]);
    // How far the grinder's centre gets: the wall's inner face less half the grinder.
    const auto inner = [&](const std::string& wall, int axis, float side) {
        GameObject& o = scene.At("Crafting/GrindingBarrier/" + wall);
        const float size = o.GetComponent<BoxCollider>()->size[axis];
        return o.transform().localPosition()[axis] + side * (size + grinderSize[axis]) / 2;
    };
    const float left = inner("Left", 0, 1), right = inner("Right", 0, -1);
    const float nearZ = inner("Near", 2, 1), farZ = inner("Far", 2, -1);
    const float y = scene.Position("Crafting/GrindingBarrier/Left").y;

    const struct {
        const char* what;
        Vec3 point;
    } cases[] = {
        {"near left corner", {left, y, nearZ}},
        {"near right corner", {right, y, nearZ}},
        {"far left corner", {left, y, farZ}},
        {"far right corner", {right, y, farZ}},
        {"grinder's spot", scene.Position("Anchors/GrinderSpotOnTable")},
        {"card's spot", scene.Position("Anchors/CardSpotOnTable")},
    };
    constexpr Vec2 kScreen{1080, 1920};
    for (const auto& c : cases) {
        const Vec3 p = camera.WorldToScreenPoint(c.point, kScreen);
        EXPECT_GT(p.z, 0) << c.what;
        EXPECT_GE(p.x, 0) << c.what;
        EXPECT_LE(p.x, kScreen.x) << c.what;
        EXPECT_GE(p.y, 0) << c.what;
        EXPECT_LE(p.y, kScreen.y) << c.what;
    }
}

}  // namespace
}  // namespace teller::craftingtest
