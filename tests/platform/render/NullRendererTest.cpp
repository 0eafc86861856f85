/*
 * Builds small scenes, runs them for a set number of frames without a display, and checks what the
 * renderer gathered and what the components became. The fixture attaches the renderer, turns scene
 * collection on and adds a camera and a light; tests then add objects and advance time with
 * RunFrames. Component changes are looked at only after a frame has run, since culling, sorting,
 * camera poses, particles and text meshes are worked out there. The last test needs no engine: it
 * asks a lone object for its bounds and material.
 */
#include <gtest/gtest.h>

#include "platform/device/HeadlessDevice.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {
namespace {

// The numbers given to Box are full edge lengths, so this cube reaches 0.5 either side of its
// centre.
Asset<Mesh> Cube() {
    return Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Box({1, 1, 1})));
}

// Makes a new material on each call, so no two boxes share one. An opacity below 1 sends the mesh
// to the blended list and keeps it out of the shadow casters.
Asset<Material> Paint(float opacity) {
    auto m = std::make_shared<Material>();
    m->opacity = opacity;
    return Asset<Material>::Of(m);
}

// A camera at the origin looking along +z, a sun, and what a stage puts in front of it.
struct HeadlessScene : ::testing::Test {
    // The engine takes its options in the initialiser list, before the body runs, which is why
    // Seeded is static. The cast is unchecked and holds only while the headless device attaches a
    // NullRenderer.
    HeadlessScene() : engine(Seeded()) {
        renderer = static_cast<NullRenderer*>(&device.Attach(engine));
        renderer->SetCollectScene(true);
        scene = &engine.NewScene("Test");
        camera = &scene->CreateObject("Camera").AddComponent<Camera>();
        scene->CreateObject("Sun").AddComponent<DirectionalLight>().transform().SetEulerAngles(
            {50, 0, 0});
    }
    // A fixed seed makes the engine's random draws repeat from run to run; the flag is set along
    // with the number.
    static EngineOptions Seeded() {
        EngineOptions o;
        o.seed = 3;
        o.seeded = true;
        return o;
    }
    MeshRenderer& Box(const char* name, Vec3 at, float opacity = 1) {
        GameObject& o = scene->CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<MeshFilter>().mesh = Cube();
        MeshRenderer& r = o.AddComponent<MeshRenderer>();
        r.material = Paint(opacity);
        return r;
    }

    HeadlessDevice device;
    Engine engine;
    NullRenderer* renderer = nullptr;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

TEST_F(HeadlessScene, GathersWhatTheCameraSeesAndSortsBlendedBackToFront) {
    Box("Ahead", {0, 0, 5});
    Box("Behind", {0, 0, -5});
    Box("FarGlass", {0.5f, 0, 9}, 0.5f);
    Box("NearGlass", {-0.5f, 0, 4}, 0.5f);
    GameObject& line = scene->CreateObject("Line");
    line.transform().SetPosition({0, 0, 6});
    line.AddComponent<SpriteRenderer>().sortingOrder = 1;

    device.RunFrames(engine, 1);
    const RenderList& frame = renderer->lastFrame();
    ASSERT_TRUE(frame.hasCamera);
    EXPECT_EQ(frame.opaque.size(), 1u);
    EXPECT_EQ(frame.stats.meshesCulled, 1);
    // Twelve triangles for each of three boxes: the one ahead and the two glass ones. The culled
    // box and the sprite's quad add nothing to this count.
    EXPECT_EQ(frame.stats.triangles, 3u * 12);
    EXPECT_TRUE(frame.light.shadows);
    EXPECT_EQ(frame.shadowCasters.size(), 2u)
        << "opaque boxes cast, in view or not; glass does not";
    ASSERT_EQ(frame.blended.size(), 3u);
    // Column 3 of the model matrix holds the translation, so its z tells which box this is.
    EXPECT_EQ(frame.blended[0].mesh.model[3].z, 9) << "the far glass first";
    EXPECT_EQ(frame.blended[1].mesh.model[3].z, 4);
    // By distance alone the sprite at z 6 would fall between the glass at 9 and at 4. Its sorting
    // order of 1 outranks distance and puts it last.
    EXPECT_EQ(frame.blended[2].kind, BlendedDraw::Kind::Quads)
        << "a higher sorting order draws last";
    EXPECT_EQ(frame.quadVertices.size(), 4u);
}

// Opaque meshes go nearest first by their farthest point: a floor that starts under the camera
// but reaches far away comes after what stands on it, so its hidden pixels are rejected by depth.
TEST_F(HeadlessScene, OpaqueMeshesThatReachFarAwayComeAfterWhatStandsInFrontOfThem) {
    // Its middle is nearer than either box.
    Box("Floor", {0, -1, 2}).transform().SetLocalScale({10, 0.1f, 30});
    Box("Far", {0, 0, 12});
    Box("Near", {0, 0, 4});
    device.RunFrames(engine, 1);
    const RenderList& frame = renderer->lastFrame();
    ASSERT_EQ(frame.opaque.size(), 3u);
    // The floor is 30 long about z 2, so it ends at z 17, past the far faces of the other boxes at
    // 12.5 and 4.5. Sorting by centre would give 2, 4, 12 instead.
    EXPECT_EQ(frame.opaque[0].model[3].z, 4);
    EXPECT_EQ(frame.opaque[1].model[3].z, 12);
    EXPECT_EQ(frame.opaque[2].model[3].z, 2) << "the floor, though its middle is nearest";
}

TEST_F(HeadlessScene, TheCameraTakesTheLiveVirtualCameraPoseAfterLateUpdate) {
    GameObject& low = scene->CreateObject("Low");
    low.AddComponent<VirtualCamera>().priority = 1;
    GameObject& high = scene->CreateObject("High");
    VirtualCamera& vcam = high.AddComponent<VirtualCamera>();
    vcam.priority = 5;
    vcam.fieldOfView = 40;
    high.transform().SetPosition({1, 2, 3});
    high.transform().SetEulerAngles({10, 20, 0});

    device.RunFrames(engine, 1);
    EXPECT_EQ(camera->transform().position(), Vec3(1, 2, 3));
    // Compares the angle between the rotations, in place of their components, which leaves room
    // for rounding.
    EXPECT_LT(math::Angle(camera->transform().rotation(), math::FromEuler({10, 20, 0})), 0.01f);
    EXPECT_FLOAT_EQ(camera->fieldOfView, 40);

    // The higher camera stays inactive from here on, so the remaining poses all come from the low
    // one.
    high.SetActive(false);
    low.transform().SetPosition({-4, 0, 0});
    device.RunFrames(engine, 1);
    EXPECT_EQ(camera->transform().position(), Vec3(-4, 0, 0)) << "the next in priority takes over";

    GameObject& target = scene->CreateObject("Target");
    target.transform().SetPosition({0, 0, 10});
    VirtualCamera& lowCam = *low.GetComponent<VirtualCamera>();
    lowCam.follow = Ref<GameObject>(target);
    lowCam.followOffset = {0, 2, -6};
    lowCam.lookAt = Ref<GameObject>(target);
    device.RunFrames(engine, 1);
    // The target at (0, 0, 10) plus the offset (0, 2, -6) gives this position, in place of the -4
    // set earlier. From here the target lies along (0, -2, 6), the direction checked next.
    EXPECT_EQ(camera->transform().position(), Vec3(0, 2, 4));
    EXPECT_GT(glm::dot(camera->transform().forward(), glm::normalize(Vec3(0, -2, 6))), 0.9999f);
}

TEST_F(HeadlessScene, ParticlesBurstLiveOutTheirTimeAndFreezeWithTime) {
    GameObject& o = scene->CreateObject("Sparks");
    o.transform().SetPosition({0, 0, 5});
    ParticleSystem& p = o.AddComponent<ParticleSystem>();
    p.burst = 12;
    p.duration = 0.2f;
    p.lifetime = {0.5f, 0.5f};
    p.palette = {{1, 0, 0, 1}, {0, 0, 1, 1}};
    p.Play();
    device.RunFrames(engine, 1);
    // The whole burst is out after one frame, and each particle is drawn as one quad.
    ASSERT_EQ(p.particles().size(), 12u);
    EXPECT_EQ(renderer->lastFrame().stats.quads, 12);
    for (const Particle& particle : p.particles()) {
        const Color c = particle.startColor;
        // A particle takes one palette entry whole; a blend of red and blue would fail here.
        EXPECT_TRUE(c == (Color{1, 0, 0, 1}) || c == (Color{0, 0, 1, 1}));
        EXPECT_EQ(particle.endColor.a, p.endColor.a);
    }
    // Taken by value, since the frames that follow may change the particle it came from.
    const Vec3 before = p.particles()[0].position;
    engine.time().SetTimeScale(0);
    device.RunFrames(engine, 10);
    EXPECT_EQ(p.particles()[0].position, before) << "a time scale of 0 stands the sparks still";
    engine.time().SetTimeScale(1);
    // Time must run again first, or the sparks would never age. The 40 frames have to cover more
    // than the 0.5 second lifetime.
    device.RunFrames(engine, 40);
    EXPECT_TRUE(p.particles().empty());
    EXPECT_FALSE(p.isAlive());
}

TEST_F(HeadlessScene, LoopingStreamKeepsEmittingUntilStopped) {
    ParticleSystem& p = scene->CreateObject("Smoke").AddComponent<ParticleSystem>();
    p.burst = 0;
    p.rate = 30;
    p.loop = true;
    p.duration = 0.5f;
    p.lifetime = {0.2f, 0.2f};
    p.Play();
    device.RunFrames(engine, 120);
    EXPECT_TRUE(p.isPlaying());
    // At 30 a second and 0.2 seconds of life, about 30 x 0.2 = 6 particles are alive at once;
    // asking for 4 leaves room for frame timing. With no burst, all of them come from the rate.
    EXPECT_GE(p.particles().size(), 4u);
    p.Stop();
    // Gives the last particles emitted time to live out their 0.2 seconds.
    device.RunFrames(engine, 30);
    EXPECT_TRUE(p.particles().empty());
}

TEST_F(HeadlessScene, TextMeshesHaveBoundsThatGrowWithTheText) {
    GameObject& o = scene->CreateObject("Name");
    o.transform().SetPosition({0, 0, 3});
    TextMesh& text = o.AddComponent<TextMesh>();
    text.text = "A";
    text.characterSize = 0.5f;
    device.RunFrames(engine, 1);
    // The test adds no MeshRenderer itself; the text mesh brings one. This local hides the
    // fixture's renderer, hence the this-> further down.
    MeshRenderer* renderer = o.GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const float one = renderer->bounds().size().x;
    EXPECT_GT(one, 0.2f);
    EXPECT_LT(one, 0.5f);
    EXPECT_NEAR(renderer->bounds().center().x, 0, 0.05f) << "centred on its object";
    text.SetText("AAAA");
    device.RunFrames(engine, 1);
    Font& font = engine.RequireSystem<Renderer>().defaultFont();
    // Advance and kerning are in pixels at the bake size; dividing by that size and multiplying by
    // the character size of 0.5 turns them into world units.
    const float advance =
        (font.GetGlyph(U'A').advance + font.Kerning(U'A', U'A')) * 0.5f / font.bakeSize();
    // Three more letters move the end by three advances. The margins at the outer edges are
    // already in the width of one letter, so four times that width would be wrong.
    EXPECT_NEAR(renderer->bounds().size().x, one + 3 * advance, 0.01f);

    // A material the game gives the text keeps its colour; the glyphs stay.
    auto red = std::make_shared<Material>();
    red->color = {1, 0, 0, 1};
    renderer->SetMaterial(Asset<Material>::Of(red));
    device.RunFrames(engine, 1);
    // Read back through the renderer after a frame, by which time the text has put its atlas and
    // distance field flag on the material in use.
    ASSERT_TRUE(renderer->material);
    EXPECT_EQ(renderer->material->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(renderer->material->distanceField);
    EXPECT_TRUE(renderer->material->texture);
    const auto& blended = this->renderer->lastFrame().blended;
    // All four letters go out as a single blended draw.
    ASSERT_EQ(blended.size(), 1u);
}

TEST(MeshRendererTest, BoundsFollowTheTransformAndUniqueMaterialsAreOwnCopies) {
    GameObject o("Card");
    o.transform().SetPosition({1, 0, 0});
    o.transform().SetEulerAngles({0, 90, 0});
    o.transform().SetLocalScale({2, 1, 1});
    o.AddComponent<MeshFilter>().mesh =
        Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Box({1, 0.1f, 0.5f})));
    MeshRenderer& r = o.AddComponent<MeshRenderer>();
    // The box is 2 x 0.1 x 0.5 once scaled. Turning it 90 degrees about y swaps x and z, so the
    // world box is 0.5 wide and 2 deep, still centred on x 1.
    const Bounds b = r.bounds();
    EXPECT_NEAR(b.size().x, 0.5f, 1e-5f) << "turned a quarter: depth becomes width";
    EXPECT_NEAR(b.size().z, 2.0f, 1e-5f);
    EXPECT_NEAR(b.center().x, 1, 1e-5f);

    auto shared = std::make_shared<Material>();
    r.material = Asset<Material>::Of(shared);
    Material& own = r.UniqueMaterial();
    own.color = {0, 1, 0, 1};
    // White is the colour a new material starts with, so the green written to the copy did not
    // reach the shared one.
    EXPECT_EQ(shared->color, Color::White());
    EXPECT_EQ(&r.UniqueMaterial(), &own) << "one copy, made once";
}

}  // namespace
}  // namespace teller
