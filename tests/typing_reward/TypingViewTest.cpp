// The typing screen, read from the game's data: the client's ID above the card, the hint and the
// letter keyboard under it, and the row the typed name fills on each card blank. What a player
// must see: the whole ID, the name row clear of the chip and above the keyboard.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameFixture.h"
#include "core/GameRun.h"
#include "core/SceneJson.h"
#include "platform/world/Camera.h"

namespace teller::typingtest {
namespace {

using fixture::At;
using fixture::FieldsOf;
using fixture::json;
using fixture::PositionOf;
using fixture::ReadJson;
using fixture::ReadVec3;
using fixture::RotationOf;
using fixture::ScaleOf;
using fixture::TemplateNamed;

const auto kAssets = idchecktest::GameAssets();
constexpr Vec2 kScreen{1080, 1920};

// Read once: the whole scene with its assets is not quick to read.
const json& GameScene() {
    static const json scene = fixture::ReadGameScene(kAssets, "Game");
    return scene;
}
// A letter's scale shake peaks at half as big again.
constexpr float kShakeGrowth = 1.5f;

Vec2 ReadVec2(const json& a) {
    return {a[0].get<float>(), a[1].get<float>()};
}

// The canvas rectangle of an element (min and max corner, canvas units from the bottom left),
// following the anchors, pivots and offsets down from the canvas.
std::pair<Vec2, Vec2> CanvasRect(const json& scene, const std::string& path) {
    Vec2 lo{0}, hi = kScreen;
    std::string at = "Canvas";
    std::size_t start = path.find('/') + 1;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        at += "/" + path.substr(start, end - start);
        const json& rt = FieldsOf(At(scene, at), "RectTransform");
        const Vec2 size = hi - lo;
        const Vec2 aMin = lo + ReadVec2(rt["anchorMin"]) * size;
        const Vec2 aMax = lo + ReadVec2(rt["anchorMax"]) * size;
        const Vec2 pivot = ReadVec2(rt["pivot"]);
        const Vec2 own = (aMax - aMin) + ReadVec2(rt["sizeDelta"]);
        const Vec2 pivotAt = aMin + (aMax - aMin) * pivot + ReadVec2(rt["anchoredPosition"]);
        lo = pivotAt - own * pivot;
        hi = lo + own;
        start = end + 1;
    }
    return {lo, hi};
}

class TypingView : public ::testing::Test {
protected:
    TypingView() : scene(GameScene()) {
        const json& view = At(scene, "Views/Table");
        GameObject& eye = f.engine.activeScene()->CreateObject("Eye");
        eye.transform().SetPosition(ReadVec3(view["position"]));
        eye.transform().SetEulerAngles(ReadVec3(view["rotation"]));
        camera = &eye.AddComponent<Camera>();
        camera->fieldOfView = FieldsOf(At(scene, "CameraRig"), "VirtualCamera")["fieldOfView"];
    }

    Vec3 Screen(Vec3 world) const { return camera->WorldToScreenPoint(world, kScreen); }

    std::vector<json> Blanks() const {
        std::vector<json> out;
        for (const json& ref :
             FieldsOf(At(scene, "Systems/Spawner"), "Spawner")["rawCardTemplates"])
            out.push_back(TemplateNamed(scene, ref));
        return out;
    }

    // The letters' height on the card: a glyph mesh's height times its object's scale.
    float LetterHeight() const {
        const json& letter = fixture::TemplateTree(scene, "LetterA");
        const json& glyph = At(letter, "LetterA/Glyph");
        const json mesh =
            ReadJson(kAssets / FieldsOf(glyph, "MeshFilter")["mesh"].get<std::string>());
        return mesh["height"].get<float>() * ScaleOf(glyph).y;
    }

    fixture::GameFixture f;
    const json& scene;
    Camera* camera = nullptr;
};

// Every client's ID, at its spot in front of the camera, shows whole and above the typing hint.
TEST_F(TypingView, EveryIDShowsWholeAboveTheHint) {
    const json& spot = At(scene, "Anchors/IDSpotAtCamera");
    const Quat turn = math::FromEuler(RotationOf(spot));
    const float hintTop = CanvasRect(scene, "Canvas/LetterKeyboard/Board/Hint").second.y;
    constexpr float kMargin = 12;
    int ids = 0;
    for (const json& clientRef :
         FieldsOf(At(scene, "Systems/Spawner"), "Spawner")["clientsArray"]) {
        const json& client = TemplateNamed(scene, clientRef);
        for (const json& idRef : FieldsOf(client, "ClientBehaviour")["idTemplates"]) {
            const json& id = TemplateNamed(scene, idRef);
            SCOPED_TRACE(idRef["template"].get<std::string>());
            ++ids;
            const json mesh =
                ReadJson(kAssets / FieldsOf(id, "MeshFilter")["mesh"].get<std::string>());
            const Vec3 half = ReadVec3(mesh["size"]) * ScaleOf(id) / 2.0f;
            for (int corner = 0; corner < 8; ++corner) {
                const Vec3 local((corner & 1 ? 1 : -1) * half.x, (corner & 2 ? 1 : -1) * half.y,
                                 (corner & 4 ? 1 : -1) * half.z);
                const Vec3 p = Screen(PositionOf(spot) + turn * local);
                EXPECT_GT(p.z, 0);
                EXPECT_GE(p.x, kMargin);
                EXPECT_LE(p.x, kScreen.x - kMargin);
                EXPECT_LE(p.y, kScreen.y - kMargin) << "cut off at the top";
                EXPECT_GE(p.y, hintTop) << "under the hint";
            }
        }
    }
    EXPECT_GT(ids, 0);
}

// On every blank the name row lies on the card, below everywhere the chip can be (its start
// points, its slot, and the barrier that holds it while it slides) even at the top of a letter's
// shake, and above the keyboard when the card is at the camera.
TEST_F(TypingView, TheNameRowOfEveryBlankIsClearOfTheChipAndAboveTheKeyboard) {
    const float half = LetterHeight() / 2;
    const float reach = half * kShakeGrowth;
    const json& chip = fixture::TemplateTree(scene, "Chip");
    // The chip lies flat: turned 90 degrees about x, its collider's y runs along the card's z.
    const float chipHalfZ = ReadVec3(FieldsOf(chip, "BoxCollider")["size"]).y / 2;
    const Vec3 cardAtCamera = PositionOf(At(scene, "Anchors/CardSpotAtCamera"));
    const float keyboardTop = CanvasRect(scene, "Canvas/LetterKeyboard/Board").second.y;
    for (const json& blank : Blanks()) {
        const std::string root = "Blank";
        SCOPED_TRACE(FieldsOf(blank, "CreditCardBehaviour")["LettersStart"].get<std::string>());
        const Vec3 start = PositionOf(At(blank, root + "/LettersStart"));
        const Vec3 end = PositionOf(At(blank, root + "/LettersEnd"));
        EXPECT_FLOAT_EQ(start.z, end.z);
        const float rowTop = start.z + reach, rowBottom = start.z - half;
        const float cardHalfZ = ReadVec3(FieldsOf(blank, "BoxCollider")["size"]).z / 2;
        EXPECT_GE(rowBottom, -cardHalfZ) << "off the card's near edge";

        // The barrier's wall nearest the row: the chip's edge never gets past its inner face.
        float floor = -cardHalfZ;
        for (const json& wall : At(blank, root + "/Barrier")["children"]) {
            const Vec3 size = ReadVec3(FieldsOf(wall, "BoxCollider")["size"]);
            const float z = PositionOf(wall).z;
            if (size.x > size.z && z < 0)
                floor = std::max(floor, z + size.z / 2);
        }
        EXPECT_LT(rowTop, floor) << "the chip can slide over the name";
        std::vector<Vec3> chipSpots{PositionOf(At(blank, root + "/ChipSlot"))};
        for (const json& p : At(blank, root + "/ChipStartPoints")["children"])
            chipSpots.push_back(PositionOf(p));
        for (const Vec3& c : chipSpots)
            EXPECT_GE(c.z - chipHalfZ, floor - 1e-4f) << "a chip spot outside its barrier";

        for (const float x : {start.x - half, end.x + half}) {
            const Vec3 p = Screen(cardAtCamera + Vec3(x, start.y, rowBottom));
            EXPECT_GT(p.y, keyboardTop) << "under the keyboard";
            EXPECT_GE(p.x, 0);
            EXPECT_LE(p.x, kScreen.x);
        }
    }
}

}  // namespace
}  // namespace teller::typingtest
