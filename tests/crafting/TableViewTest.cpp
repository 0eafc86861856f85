// The grinding barrier, read from the game scene, against the table view the player sees while
// grinding: wherever the barrier lets the grinder's centre go, that centre stays on screen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameFixture.h"
#include "core/GameRun.h"
#include "platform/world/Camera.h"

namespace teller::craftingtest {
namespace {

using nlohmann::json;

const json* Child(const json& objects, const std::string& name) {
    for (const json& o : objects)
        if (o["name"] == name)
            return &o;
    return nullptr;
}

// A slash path of object names from the scene's top level.
const json& At(const json& scene, const std::string& path) {
    const json* objects = &scene["objects"];
    const json* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        found = Child(*objects, path.substr(start, end - start));
        if (found == nullptr)
            throw std::runtime_error("no object " + path);
        if (found->contains("children"))
            objects = &(*found)["children"];
        start = end + 1;
    }
    return *found;
}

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
    std::ifstream in(idchecktest::GameAssets() / "scenes" / "Game.scene.json");
    const json scene = json::parse(in);
    const json& view = At(scene, "Views/Table");

    testing::GameFixture f;
    GameObject& eye = f.engine.activeScene()->CreateObject("Eye");
    eye.transform().SetPosition(ReadVec3(view["position"]));
    eye.transform().SetEulerAngles(ReadVec3(view["rotation"]));
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = FieldsOf(At(scene, "CameraRig"), "VirtualCamera")["fieldOfView"];

    std::ifstream grinderFile(idchecktest::GameAssets() / "templates" / "Grinder.template.json");
    const json grinder = json::parse(grinderFile);
    const Vec3 grinderSize = ReadVec3(FieldsOf(grinder, "BoxCollider")["size"]);
    // How far the grinder's centre gets: the wall's inner face less half the grinder.
    const auto inner = [&](const std::string& wall, int axis, float side) {
        const json& o = At(scene, "Crafting/GrindingBarrier/" + wall);
        const float size = FieldsOf(o, "BoxCollider")["size"][axis];
        return ReadVec3(o["position"])[axis] + side * (size + grinderSize[axis]) / 2;
    };
    const float left = inner("Left", 0, 1), right = inner("Right", 0, -1);
    const float nearZ = inner("Near", 2, 1), farZ = inner("Far", 2, -1);
    const float y = ReadVec3(At(scene, "Crafting/GrindingBarrier/Left")["position"]).y;

    const struct {
        const char* what;
        Vec3 point;
    } cases[] = {
        {"near left corner", {left, y, nearZ}},
        {"near right corner", {right, y, nearZ}},
        {"far left corner", {left, y, farZ}},
        {"far right corner", {right, y, farZ}},
        {"grinder's spot", ReadVec3(At(scene, "Anchors/GrinderSpotOnTable")["position"])},
        {"card's spot", ReadVec3(At(scene, "Anchors/CardSpotOnTable")["position"])},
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
