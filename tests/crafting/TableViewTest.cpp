// The grinding table, read from the game's data: the barrier that holds the grinder, the mat it
// should stay on, the view the player sees, and the card blanks whose pieces it must reach.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameFixture.h"
#include "core/GameRun.h"
#include "core/SceneJson.h"
#include "platform/world/Camera.h"

namespace teller::craftingtest {
namespace {

using fixture::At;
using fixture::FieldsOf;
using fixture::json;
using fixture::PositionOf;
using fixture::ReadJson;
using fixture::ReadVec3;
using fixture::ScaleOf;

const auto kAssets = idchecktest::GameAssets();

// Read once: the whole scene with its assets is not quick to read.
const json& GameScene() {
    static const json scene = fixture::ReadGameScene(kAssets, "Game");
    return scene;
}

// Where the grinder's centre can go on the table (x and z, world), its half size and the height
// of its collider's foot and top when it rests on the table.
struct GrinderRoom {
    float left, right, nearZ, farZ;
    Vec3 half;
    float bottom, top;
};

GrinderRoom RoomOf(const json& scene, const json& grinder) {
    const json& box = FieldsOf(grinder, "BoxCollider");
    const Vec3 size = ReadVec3(box["size"]);
    // The wall's inner face less half the grinder.
    const auto inner = [&](const std::string& wall, int axis, float side) {
        const json& o = At(scene, "Crafting/GrindingBarrier/" + wall);
        const float wallSize = ReadVec3(FieldsOf(o, "BoxCollider")["size"])[axis];
        return PositionOf(o)[axis] + side * (wallSize + size[axis]) / 2;
    };
    const json& table = At(scene, "Bank/WorkTable");
    const float tableTop =
        PositionOf(table).y +
        ReadVec3(FieldsOf(table, "BoxCollider")["size"]).y * ScaleOf(table).y / 2;
    // Resting, the collider's foot stands on the table top.
    return {inner("Left", 0, 1), inner("Right", 0, -1), inner("Near", 2, 1),
            inner("Far", 2, -1), size / 2.0f,           tableTop,
            tableTop + size.y};
}

TEST(TableView, ShowsEveryPlaceTheBarrierLetsTheGrinderReach) {
    const json& scene = GameScene();
    const json& view = At(scene, "Views/Table");

    fixture::GameFixture f;
    GameObject& eye = f.engine.activeScene()->CreateObject("Eye");
    eye.transform().SetPosition(ReadVec3(view["position"]));
    eye.transform().SetEulerAngles(ReadVec3(view["rotation"]));
    Camera& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = FieldsOf(At(scene, "CameraRig"), "VirtualCamera")["fieldOfView"];

    const GrinderRoom room = RoomOf(scene, fixture::TemplateTree(scene, "Grinder"));
    const float y = PositionOf(At(scene, "Crafting/GrindingBarrier/Left")).y;
    const struct {
        const char* what;
        Vec3 point;
    } cases[] = {
        {"near left corner", {room.left, y, room.nearZ}},
        {"near right corner", {room.right, y, room.nearZ}},
        {"far left corner", {room.left, y, room.farZ}},
        {"far right corner", {room.right, y, room.farZ}},
        {"grinder's spot", PositionOf(At(scene, "Anchors/GrinderSpotOnTable"))},
        {"card's spot", PositionOf(At(scene, "Anchors/CardSpotOnTable"))},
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

// The barrier keeps the whole grinder on the mat, so it never leaves it or the screen.
TEST(TableView, TheBarrierKeepsTheGrinderOnTheMat) {
    const json& scene = GameScene();
    const GrinderRoom room = RoomOf(scene, fixture::TemplateTree(scene, "Grinder"));
    const json& table = At(scene, "Bank/WorkTable");
    const json mat = ReadJson(
        kAssets /
        FieldsOf(At(scene, "Bank/WorkTable/LookMat"), "MeshFilter")["mesh"].get<std::string>());
    const Vec3 matCentre = PositionOf(table) + ReadVec3(mat["position"]);
    const Vec3 matHalf = ReadVec3(mat["size"]) / 2.0f;
    constexpr float kSlack = 0.005f;
    EXPECT_GE(room.left - room.half.x, matCentre.x - matHalf.x - kSlack);
    EXPECT_LE(room.right + room.half.x, matCentre.x + matHalf.x + kSlack);
    EXPECT_GE(room.nearZ - room.half.z, matCentre.z - matHalf.z - kSlack);
    EXPECT_LE(room.farZ + room.half.z, matCentre.z + matHalf.z + kSlack);
    const Vec3 spot = PositionOf(At(scene, "Anchors/GrinderSpotOnTable"));
    EXPECT_GE(spot.x, room.left);
    EXPECT_LE(spot.x, room.right);
    EXPECT_GE(spot.z, room.nearZ);
    EXPECT_LE(spot.z, room.farZ);
}

// Every piece of every blank is within the grinder's reach on the card's spot: somewhere the
// barrier lets it go, its collider overlaps the piece in x, z and height. Its layer passes through
// the card's body, which would otherwise hold it off the pieces along the edges. It lands on the
// card clear of every piece, so none breaks before the player steers.
TEST(TableView, TheGrinderReachesEveryPieceOfEveryBlankPastTheCardsBody) {
    const json& scene = GameScene();
    const json& grinder = fixture::TemplateTree(scene, "Grinder");
    const GrinderRoom room = RoomOf(scene, grinder);
    const Vec3 cardSpot = PositionOf(At(scene, "Anchors/CardSpotOnTable"));
    const Vec3 grinderSpot = PositionOf(At(scene, "Anchors/GrinderSpotOnTable"));
    const int grinderLayer = FieldsOf(grinder, "BoxCollider").value("layer", 0);

    bool passesThrough = false;
    const json& settings = FieldsOf(At(scene, "Crafting/GrindingLayers"), "PhysicsSettings");
    std::vector<json> blanks;
    for (const json& ref : FieldsOf(At(scene, "Systems/Spawner"), "Spawner")["rawCardTemplates"])
        blanks.push_back(fixture::TemplateNamed(scene, ref));
    ASSERT_FALSE(blanks.empty());
    for (const json& blank : blanks) {
        const int cardLayer = FieldsOf(blank, "BoxCollider").value("layer", 0);
        passesThrough = false;
        for (const json& pair : settings["ignoredLayerPairs"])
            passesThrough |= (pair["a"] == cardLayer && pair["b"] == grinderLayer) ||
                             (pair["b"] == cardLayer && pair["a"] == grinderLayer);
        EXPECT_TRUE(passesThrough) << "the card's body stops the grinder";

        const json& pieces = At(blank, "Blank/Pieces");
        ASSERT_FALSE(pieces["children"].empty());
        for (const json& piece : pieces["children"]) {
            SCOPED_TRACE(piece["name"].get<std::string>());
            const Vec3 at = cardSpot + PositionOf(piece);
            // The piece's collider is a unit box scaled by its object.
            const Vec3 half = ScaleOf(piece) / 2.0f;
            const float x = std::clamp(at.x, room.left, room.right);
            const float z = std::clamp(at.z, room.nearZ, room.farZ);
            constexpr float kBite = 0.002f;  // a real overlap, not a graze
            EXPECT_LT(std::abs(x - at.x), room.half.x + half.x - kBite);
            EXPECT_LT(std::abs(z - at.z), room.half.z + half.z - kBite);
            EXPECT_LT(room.bottom, at.y + half.y - kBite);
            EXPECT_GT(room.top, at.y - half.y + kBite);
            // Where the grinder lands it touches no piece (within the touching distance).
            constexpr float kTouch = 0.01f;
            const bool clear = std::abs(grinderSpot.x - at.x) > room.half.x + half.x + kTouch ||
                               std::abs(grinderSpot.z - at.z) > room.half.z + half.z + kTouch;
            EXPECT_TRUE(clear) << "ground as the grinder lands";
        }
    }
}

}  // namespace
}  // namespace teller::craftingtest
