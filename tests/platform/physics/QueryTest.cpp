/*
 * Checks that rays, resting bodies and triangle lists agree on where a collider is and which way
 * its faces point. Colliders are set up on an object before it is placed in the scene; frames run
 * where a body must fall or a move must be taken up, and then rays are cast or triangles read. The
 * two parameterised suites keep the setup and assertions in one place, while their tables hold
 * inputs and expected results. Those results follow from positions, sizes and scales, so changing
 * one of these means working out the distances again.
 */
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/PhysicsFixture.h"
#include "platform/world/Camera.h"
#include "platform/world/Mesh.h"

namespace teller::fixture {
namespace {

using QueryTest = PhysicsTest;

constexpr Vec2 kScreen{1080, 1920};

// One ray through a screen point. The distance is measured from the camera and is not looked at
// when nothing should be hit.
struct ScreenRayCase {
    const char* name;
    Vec2 screenPoint;
    std::uint32_t layerMask;
    bool hitTriggers;
    const char* expected;  // null: nothing is hit
    float distance;
};

class ScreenRaycast : public PhysicsTest, public ::testing::WithParamInterface<ScreenRayCase> {
protected:
    // The camera at (0, 1, -5) looks along +z. In front of it: a trigger veil (layer 3) at
    // z = -2, the target box (layer 0, scaled twice: faces at z = -1) and a wall (layer 1).
    void SetUp() override {
        GameObject& eye = scene->CreateObject("Eye");
        eye.transform().SetPosition({0, 1, -5});
        camera = &eye.AddComponent<Camera>();
        // Thickness 0.1 puts the near face at z = -2.05, which is 2.95 from the camera at z = -5.
        auto veil = Make("Veil", {0, 1, -2}, Motion::Static, {4, 4, 0.1f});
        veil->GetComponent<BoxCollider>()->isTrigger = true;
        veil->GetComponent<BoxCollider>()->layer = 3;
        Place(std::move(veil));
        auto target = Make("Target", {0, 1, 0}, Motion::Dynamic);
        target->transform().SetLocalScale(Vec3(2));
        // The box is dynamic, so without this the frame below would already start it falling away
        // from the camera's line.
        target->GetComponent<Rigidbody>()->useGravity = false;
        Place(std::move(target));
        // Centred at z = 6 and 1 thick, its near face is at z = 5.5, or 10.5 from the camera.
        auto wall = Make("Wall", {0, 0, 6}, Motion::Static, {40, 40, 1});
        wall->GetComponent<BoxCollider>()->layer = 1;
        Place(std::move(wall));
        Run(1);
    }
    Camera* camera = nullptr;
};

TEST_P(ScreenRaycast, HitsWhatIsInFrontOfTheCamera) {
    const ScreenRayCase& c = GetParam();
    const auto hit =
        physics->RaycastFromScreen(*camera, c.screenPoint, kScreen, c.layerMask, c.hitTriggers);
    // Must return here: the checks below read the hit and build a string from the expected name.
    if (!c.expected) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->gameObject()->name(), c.expected);
    EXPECT_NEAR(hit->distance, c.distance, 1e-3f);
    // Holds for the screen centre only, where the ray runs straight along +z: a distance of 4
    // gives (0, 1, -1). A new case that expects a hit off the centre would need another formula.
    EXPECT_NEAR(glm::distance(hit->point, Vec3(0, 1, -5 + c.distance)), 0.0f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-4f);
}

constexpr Vec2 kCenter = kScreen * 0.5f;
constexpr std::uint32_t kAll = PhysicsWorld::kAllLayers;

// No collider is on layer 5, so that mask finds nothing even with triggers allowed. The corner
// case keeps to layer 0 because the 40 by 40 wall on layer 1 could otherwise take the ray that
// misses the box.
INSTANTIATE_TEST_SUITE_P(
    Physics, ScreenRaycast,
    ::testing::Values(ScreenRayCase{"CenterHitsTheScaledBox", kCenter, kAll, false, "Target", 4},
                      ScreenRayCase{"TriggersOnlyWhenAsked", kCenter, kAll, true, "Veil", 2.95f},
                      ScreenRayCase{"MaskSkipsTheBox", kCenter, 1u << 1, false, "Wall", 10.5f},
                      ScreenRayCase{"MaskSkipsEverything", kCenter, 1u << 5, true, nullptr, 0},
                      ScreenRayCase{"ACornerMissesTheBox", {0, 0}, 1u << 0, false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Both colliders hang on one object with one body. The floor's top is at y = 0 and the sphere's
// radius is 0.5, so the bar should settle with its centre at 0.5; if one part did not collide, the
// bar would tip to that side.
TEST_F(QueryTest, ACompoundBodyRestsOnAllItsPartsAndRaysNameThePartHit) {
    Floor();
    auto bar = std::make_unique<GameObject>("Bar");
    bar->transform().SetPosition({0, 2, 0});
    bar->AddComponent<Rigidbody>();
    auto& left = bar->AddComponent<BoxCollider>();
    left.center = {-1, 0, 0};
    auto& right = bar->AddComponent<SphereCollider>();
    right.center = {1, 0, 0};
    right.radius = 0.5f;
    GameObject& placed = Place(std::move(bar));
    Run(100);
    EXPECT_NEAR(placed.transform().position().y, 0.5f, 0.02f);
    EXPECT_LT(math::Angle(placed.transform().rotation(), math::kIdentity), 2.0f) << "level";
    const auto hitLeft = physics->Raycast({{-1, 5, 0}, {0, -1, 0}}, 10);
    const auto hitRight = physics->Raycast({{1, 5, 0}, {0, -1, 0}}, 10);
    ASSERT_TRUE(hitLeft && hitRight);
    // Compares addresses, so placing the object must keep the very components added above. The
    // rays at x = -1 and x = 1 go down through the two centres.
    EXPECT_EQ(hitLeft->collider.Get(), &left);
    EXPECT_EQ(hitRight->collider.Get(), &right);
    EXPECT_EQ(hitRight->rigidbody(), placed.GetComponent<Rigidbody>());
}

TEST_F(QueryTest, AStaticColliderMovedByCodeIsFoundWhereItWent) {
    GameObject& shelf = Place(Make("Shelf", {0, 0, 0}, Motion::Static));
    Run(1);
    shelf.transform().SetPosition({5, 0, 0});
    Run(1);
    EXPECT_FALSE(physics->Raycast({{0, 5, 0}, {0, -1, 0}}, 10));
    const auto hit = physics->Raycast({{5, 5, 0}, {0, -1, 0}}, 10);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
}

// A flat square in the plane y = 0, with sides of twice `half`. For half = 10 the first triangle
// gives (0, 0, 20) x (20, 0, 20) = (0, 400, 0); reversing the index order would turn the face
// down.
std::shared_ptr<Mesh> Quad(float half) {
    auto mesh = std::make_shared<Mesh>();
    mesh->positions = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
    // cross(b - a, c - a) points up.
    mesh->indices = {0, 3, 2, 0, 2, 1};
    return mesh;
}

TEST_F(QueryTest, ABodyRestsOnAMeshCollider) {
    auto ground = std::make_unique<GameObject>("Ground");
    // The collider below is given no mesh itself; the only one on the object is in this
    // MeshFilter.
    ground->AddComponent<MeshFilter>().mesh = Asset<Mesh>::Of(Quad(10));
    ground->AddComponent<MeshCollider>();
    Place(std::move(ground));
    GameObject& box = Place(Make("Box", {0, 2, 0}, Motion::Dynamic));
    Run(100);
    EXPECT_NEAR(box.transform().position().y, 0.5f, 0.02f);
}

struct TriangleCase {
    const char* name;
    std::function<void(GameObject&)> add;
    std::size_t triangles;  // 0: any number
    float radius;           // every vertex lies this far from the centre line (0: not checked)
    float halfHeight;       // of that line, along y
};

class WorldTriangles : public PhysicsTest, public ::testing::WithParamInterface<TriangleCase> {};

// The pose is off the origin, turned and unevenly scaled, so triangles left in local space or
// scaled wrongly fail. The turn is about y, which keeps a capsule's line vertical for the radius
// check.
TEST_P(WorldTriangles, FaceOutwardsInWorldSpace) {
    const TriangleCase& c = GetParam();
    auto object = std::make_unique<GameObject>("Shape");
    object->transform().SetPosition({3, 1, -2});
    object->transform().SetEulerAngles({0, 30, 0});
    object->transform().SetLocalScale({2, 1, 1});
    c.add(*object);
    GameObject& placed = Place(std::move(object));
    std::vector<Vec3> out;
    placed.GetComponent<Collider>()->AppendWorldTriangles(out);
    // Fatal on purpose: the loop below reads three vertices at a time and would run past the end
    // of a list with a remainder.
    ASSERT_EQ(out.size() % 3, 0u);
    ASSERT_FALSE(out.empty());
    if (c.triangles) {
        EXPECT_EQ(out.size() / 3, c.triangles);
    }
    const Vec3 center{3, 1, -2};
    for (std::size_t i = 0; i < out.size(); i += 3) {
        const Vec3 normal = glm::cross(out[i + 1] - out[i], out[i + 2] - out[i]);
        const Vec3 middle = (out[i] + out[i + 1] + out[i + 2]) / 3.0f;
        // Works because the shapes are convex around their centre, so an outward normal points the
        // same way as the line from the centre to the triangle. A hollow shape could fail this
        // with correct winding.
        EXPECT_GT(glm::dot(normal, middle - center), 0) << "triangle " << i / 3;
    }
    if (c.radius > 0) {
        // Sphere and capsule (along y): every vertex at `radius` from the vertical segment
        // through the centre.
        for (const Vec3& p : out) {
            const Vec3 d = p - center;
            // Takes the nearest point on the centre line. With halfHeight 0.5, a vertex at d =
            // (0.4, 0.8, 0) is measured from y = 0.5, giving the length of (0.4, 0.3, 0) = 0.5.
            // For a sphere the clamp gives 0, the plain distance to the centre.
            const float capY = std::clamp(d.y, -c.halfHeight, c.halfHeight);
            const float r = glm::length(Vec3(d.x, d.y - capY, d.z));
            EXPECT_NEAR(r, c.radius, 1e-4f);
        }
    }
}

// Radii are expected to grow by the largest scale, 2, so 0.25 becomes 0.5. The capsule's height 2
// is scaled by 1 along y; half of it less the radius leaves 1 - 0.5 = 0.5 for halfHeight.
INSTANTIATE_TEST_SUITE_P(
    Physics, WorldTriangles,
    ::testing::Values(
        TriangleCase{"Box",
                     [](GameObject& o) {
                         o.AddComponent<BoxCollider>().size = {1, 2, 3};
                     },
                     12, 0, 0},
        TriangleCase{"Sphere",
                     [](GameObject& o) { o.AddComponent<SphereCollider>().radius = 0.25f; }, 0,
                     0.5f, 0},
        TriangleCase{"Capsule",
                     [](GameObject& o) {
                         auto& c = o.AddComponent<CapsuleCollider>();
                         c.radius = 0.25f;
                         c.height = 2;
                     },
                     0, 0.5f, 0.5f},
        TriangleCase{"Mesh",
                     [](GameObject& o) {
                         auto mesh = std::make_shared<Mesh>();
                         // A tetrahedron around the origin.
                         mesh->positions = {{0, 1, 0}, {-1, -1, -1}, {1, -1, -1}, {0, -1, 1}};
                         // Wound so that the faces look outwards, which the normal check relies
                         // on.
                         mesh->indices = {0, 2, 1, 0, 3, 2, 0, 1, 3, 1, 2, 3};
                         o.AddComponent<MeshFilter>().mesh = Asset<Mesh>::Of(mesh);
                         o.AddComponent<MeshCollider>();
                     },
                     4, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Size (1, 2, 3) times scale (2, 1, 0.5) is (2, 2, 1.5). Half of that on either side of (1, 2, 3)
// gives the corners (0, 1, 2.25) and (2, 3, 3.75).
TEST_F(QueryTest, BoxTrianglesSpanTheScaledBox) {
    auto object = Make("Crate", {1, 2, 3}, Motion::Static, {1, 2, 3});
    object->transform().SetLocalScale({2, 1, 0.5f});
    GameObject& crate = Place(std::move(object));
    std::vector<Vec3> out;
    crate.GetComponent<Collider>()->AppendWorldTriangles(out);
    // Starts from a real vertex, so the origin cannot slip into the bounds.
    Bounds b{out.front(), out.front()};
    for (const Vec3& p : out)
        b.Encapsulate(p);
    EXPECT_NEAR(glm::distance(b.min, Vec3(0, 1, 2.25f)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(b.max, Vec3(2, 3, 3.75f)), 0.0f, 1e-5f);
    // The physics shape is the same box.
    const auto hit = physics->Raycast({{1, 2, -5}, {0, 0, 1}}, 20);
    ASSERT_TRUE(hit);
    // No frame has run since the crate was placed, so the ray must find it straight away.
    EXPECT_NEAR(hit->point.z, 2.25f, 1e-3f);
}

}  // namespace
}  // namespace teller::fixture
