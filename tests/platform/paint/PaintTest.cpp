// Texture painting: the texel map, the sphere brush's blends, dirty regions and screen strokes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "platform/input/InputSystem.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/paint/ScreenHitInput.h"
#include "platform/paint/TexelMap.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Camera.h"

namespace teller {
namespace {

// Texel (x, y) of a w × h map of a plane of `size` centred on the origin, as the plane lays its
// UVs: u along x, v along z.
Vec3 PlanePoint(int x, int y, int w, int h, Vec2 size) {
    return {-size.x / 2 + size.x * (x + 0.5f) / w, 0, -size.y / 2 + size.y * (y + 0.5f) / h};
}

TEST(TexelMap, APlaneMapsEveryTexelToItsPointOnTheSurface) {
    const Mesh plane = Primitives::Plane({2, 1}, 3);
    const TexelMap map = TexelMap::Build(plane, 64, 32);
    EXPECT_EQ(map.mappedCount(), 64u * 32u);
    for (const auto& texelAt : {std::pair{0, 0}, {63, 31}, {20, 7}, {40, 25}}) {
        const int x = texelAt.first, y = texelAt.second;  // clang 14 captures no bindings
        int found = 0;
        map.ForEachNear(PlanePoint(x, y, 64, 32, {2, 1}), PlanePoint(x, y, 64, 32, {2, 1}), 1e-3f,
                        [&](std::uint32_t texel, float) {
                            EXPECT_EQ(texel, static_cast<std::uint32_t>(y * 64 + x));
                            ++found;
                        });
        EXPECT_EQ(found, 1) << x << "," << y;
    }
}

TEST(TexelMap, TexelsOffTheUVsStayUnmappedButTheRimIsKept) {
    Mesh half = Primitives::Plane({1, 1}, 1);
    for (Vec2& uv : half.uvs)
        uv.x *= 0.5f;  // the left half of the texture only
    const TexelMap map = TexelMap::Build(half, 32, 32);
    EXPECT_TRUE(map.IsMapped(15, 10));
    EXPECT_TRUE(map.IsMapped(16, 10));  // the rim, one texel wide
    EXPECT_FALSE(map.IsMapped(17, 10));
    EXPECT_EQ(map.mappedCount(), 17u * 32u);
}

// The grid must find exactly what a search of every texel finds, on a mesh that is not flat:
// a floor and a wall meeting at a fold, each on its own half of the texture.
TEST(TexelMap, NearbyTexelsOfAFoldAreThoseABruteForceSearchFinds) {
    Mesh floor = Primitives::Plane({1, 1}, 2);
    for (Vec2& uv : floor.uvs)
        uv.x *= 0.5f;
    Mesh wall = Primitives::Transformed(
        Primitives::Plane({1, 1}, 2),
        math::Compose({0.5f, 0.5f, 0}, math::FromEuler({0, 0, 90}), Vec3(1)));
    for (Vec2& uv : wall.uvs)
        uv.x = 0.5f + uv.x * 0.5f;
    const TexelMap map =
        TexelMap::Build(Primitives::Merge({{floor, Mat4(1)}, {wall, Mat4(1)}}), 64, 32);
    struct Query {
        Vec3 a, b;
        float radius;
    };
    for (const Query& q :
         {Query{{0.5f, 0, 0}, {0.5f, 0, 0}, 0.2f},
          Query{{0.5f, 0.3f, -0.4f}, {0.1f, 0, 0.4f}, 0.1f}, Query{{0, 0, 0}, {0, 0, 0}, 2.0f},
          // Long thin slanted strokes, whose boxes hold many cells out of reach: corner to
          // corner over the floor, and over the fold up the wall.
          Query{{-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, 0.03f},
          Query{{-0.4f, 0, 0.45f}, {0.5f, 0.9f, -0.45f}, 0.02f}}) {
        std::vector<std::uint32_t> found;
        map.ForEachNear(q.a, q.b, q.radius, [&](std::uint32_t t, float) { found.push_back(t); });
        std::vector<std::uint32_t> expected;
        for (std::size_t i = 0; i < map.points().size(); ++i) {
            const Vec3 p = map.points()[i];
            const Vec3 ab = q.b - q.a;
            const float len2 = glm::dot(ab, ab);
            const float t = len2 > 0 ? glm::clamp(glm::dot(p - q.a, ab) / len2, 0.f, 1.f) : 0.f;
            if (glm::length(p - (q.a + ab * t)) <= q.radius)
                expected.push_back(map.texels()[i]);
        }
        std::sort(found.begin(), found.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(found, expected);
    }
}

TEST(TexelMap, RefusesAMeshWithoutUVsAndAnEmptySize) {
    Mesh noUVs = Primitives::Plane({1, 1}, 1);
    noUVs.uvs.clear();
    EXPECT_THROW(TexelMap::Build(noUVs, 8, 8), std::invalid_argument);
    EXPECT_THROW(TexelMap::Build(Primitives::Plane({1, 1}, 1), 0, 8), std::invalid_argument);
}

TEST(Texture, ChangedSinceTellsTheRegionOfTheFrameOrAskForEverything) {
    Texture tex(16, 16);
    const std::uint64_t uploaded = tex.version();
    tex.StartChangedRegion();
    tex.MarkChanged(TexelRect{2, 3, 4, 5});
    tex.MarkChanged(TexelRect{10, 1, 20, 2});  // clipped to the texture
    EXPECT_EQ(tex.ChangedSince(uploaded), (TexelRect{2, 1, 16, 5}));
    EXPECT_EQ(tex.ChangedSince(tex.version()), TexelRect{});
    const std::uint64_t second = tex.version();
    tex.StartChangedRegion();
    tex.MarkChanged(TexelRect{0, 0, 1, 1});
    EXPECT_EQ(tex.ChangedSince(second), (TexelRect{0, 0, 1, 1}));
    EXPECT_EQ(tex.ChangedSince(uploaded), std::nullopt);  // older than the region: all of it
    tex.MarkChanged();
    EXPECT_EQ(tex.ChangedSince(second), (TexelRect{0, 0, 16, 16}));
}

// A 2 × 2 m plane seen straight down from 4 m, its painted texture 64 × 64.
class PaintWorld : public ::testing::Test {
protected:
    Engine engine{EngineOptions{3, true}};
    PhysicsWorld& physics = engine.EmplaceSystem<PhysicsWorld>();
    InputSystem& input = engine.EmplaceSystem<InputSystem>();
    UiSystem& ui = engine.EmplaceSystem<UiSystem>();
    Scene& scene = engine.NewScene("Paint");
    PaintableSurface* surface = nullptr;
    PaintSphere* brush = nullptr;
    ScreenHitInput* hits = nullptr;
    Camera* camera = nullptr;

    void SetUp() override {
        GameObject& cam = scene.CreateObject("Camera");
        cam.transform().SetPosition({0, 4, 0});
        cam.transform().SetRotation(math::LookRotation({0, -1, 0}, {0, 0, 1}));
        camera = &cam.AddComponent<Camera>();

        GameObject& card = scene.CreateObject("Card");
        card.AddComponent<BoxCollider>().size = {2, 0.02f, 2};
        GameObject& face = scene.CreateObject("Face", &card);
        face.SetActive(false);  // the surface is made when it is first active
        face.transform().SetLocalPosition({0, 0.011f, 0});
        face.AddComponent<MeshFilter>().mesh =
            Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Plane({2, 2}, 2)));
        face.AddComponent<MeshRenderer>();
        PaintableSurface& s = face.AddComponent<PaintableSurface>();
        s.width = 64;
        s.height = 64;
        s.startColor = Color::Black();
        surface = &s;
        face.SetActive(true);

        GameObject& b = scene.CreateObject("Brush");
        brush = &b.AddComponent<PaintSphere>();
        brush->radius = 0.2f;
        brush->hardness = 1;
        brush->SetColorBlend({1, 0, 0, 1}, {1, 1, 1, 1});
        hits = &b.AddComponent<ScreenHitInput>();
        Frame(2);
    }
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(1 / 60.0f);
    }
    Vec2 ScreenOf(Vec3 world) const {
        return Vec2(camera->WorldToScreenPoint(world, engine.screen().size()));
    }
    Color TexelAt(Vec3 world) const {
        const Vec3 local = surface->transform().InverseTransformPoint(world);
        const int x = static_cast<int>((local.x + 1) / 2 * 64);
        const int y = static_cast<int>((local.z + 1) / 2 * 64);
        return surface->texture()->GetPixel(x, y);
    }
};

TEST_F(PaintWorld, ASphereDabPaintsTheTexelsInsideItsRadiusOnly) {
    const int changed = surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
    EXPECT_GT(changed, 0);
    EXPECT_EQ(TexelAt({0, 0, 0}), (Color{1, 0, 0, 1}));
    EXPECT_EQ(TexelAt({0.17f, 0, 0}), (Color{1, 0, 0, 1}));
    EXPECT_EQ(TexelAt({0.25f, 0, 0}), Color::Black());
    // A disc of 0.2 m on 2 × 2 m: about π × 0.04 / 4 of the surface.
    EXPECT_NEAR(surface->PaintedShare(), 3.1416f * 0.04f / 4, 0.006f);
    EXPECT_EQ(surface->paintedTexels(), static_cast<std::size_t>(changed));
}

TEST_F(PaintWorld, ASoftBrushFadesTowardsItsRim) {
    brush->hardness = 0;
    surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
    const float centre = TexelAt({0, 0, 0}).r;
    const float halfway = TexelAt({0.1f, 0, 0}).r;
    const float rim = TexelAt({0.19f, 0, 0}).r;
    EXPECT_GT(centre, 0.95f);
    EXPECT_LT(halfway, centre);
    EXPECT_GT(halfway, rim);
    EXPECT_LT(rim, 0.1f);
}

// The design's texels land where the mesh's UVs put them, and a channel of weight 0 stays.
TEST_F(PaintWorld, TheTextureBlendUncoversThePictureAtTheSameUVs) {
    auto picture = std::make_shared<Texture>(2, 1);
    picture->SetPixel(0, 0, {0, 1, 0, 1});  // left half green
    picture->SetPixel(1, 0, {0, 0, 1, 1});  // right half blue
    picture->filter = TextureFilter::Point;
    brush->radius = 3;
    brush->SetTextureBlend(Asset<Texture>::Of(picture), Color::White(), {1, 1, 1, 0});
    surface->startColor = {0, 0, 0, 0.5f};
    surface->Clear();
    surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
    EXPECT_FLOAT_EQ(surface->PaintedShare(), 1.0f);
    const Color left = TexelAt({-0.6f, 0, 0});
    const Color right = TexelAt({0.6f, 0, 0});
    EXPECT_GT(left.g, 0.9f);
    EXPECT_LT(left.b, 0.1f);
    EXPECT_GT(right.b, 0.9f);
    EXPECT_LT(right.g, 0.1f);
    EXPECT_NEAR(left.a, 0.5f, 0.01f);
}

TEST_F(PaintWorld, PaintingMarksOnlyTheRectangleItChanged) {
    const std::uint64_t before = surface->texture()->version();
    Frame();
    surface->Paint({-0.5f, 0, 0}, {-0.5f, 0, 0}, *brush);
    const std::optional<TexelRect> changed = surface->texture()->ChangedSince(before);
    ASSERT_TRUE(changed.has_value());
    // 0.2 m is 6.4 texels: the dab spans about 13 texels around texel (16, 32).
    EXPECT_NEAR(changed->x0, 10, 1);
    EXPECT_NEAR(changed->x1, 23, 1);
    EXPECT_NEAR(changed->y0, 26, 1);
    EXPECT_NEAR(changed->y1, 39, 1);
}

// One frame of a fast swipe is one pointer move; the stroke between must still be whole.
TEST_F(PaintWorld, AFastSwipeInOneFramePaintsAContinuousLine) {
    const int id = input.PressAt(ScreenOf({-0.8f, 0, 0}));
    Frame();
    input.MoveTo(id, ScreenOf({0.8f, 0, 0}));
    Frame();
    input.Release(id);
    Frame();
    for (float x = -0.8f; x <= 0.8f; x += 0.1f)
        EXPECT_EQ(TexelAt({x, 0, 0}), (Color{1, 0, 0, 1})) << "at x = " << x;
    EXPECT_EQ(TexelAt({0, 0, 0.5f}), Color::Black());
}

TEST_F(PaintWorld, SwitchingTheBrushOffStopsPaintingAtOnce) {
    const int id = input.PressAt(ScreenOf({-0.8f, 0, 0}));
    Frame();
    hits->gameObject().SetActive(false);
    input.MoveTo(id, ScreenOf({0.8f, 0, 0}));
    Frame();
    EXPECT_EQ(TexelAt({0.5f, 0, 0}), Color::Black());
    input.Release(id);
    Frame();
}

// A press on a button, or any panel, is the interface's: dragging from there paints nothing.
TEST_F(PaintWorld, AGestureThatBeganOnTheInterfacePaintsNothing) {
    GameObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<Canvas>();
    GameObject& panel = scene.CreateObject("Panel", &canvas);
    panel.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {400, 400}, {-300, 0});
    panel.AddComponent<Image>();
    Frame();
    const int id = input.PressAt(ScreenOf({-0.8f, 0, 0}));
    Frame();
    input.MoveTo(id, ScreenOf({0.8f, 0, 0}));
    Frame();
    input.Release(id);
    Frame();
    EXPECT_EQ(surface->paintedTexels(), 0u);
}

TEST_F(PaintWorld, SolidCollidersInFrontBlockTheBrushButTriggersDoNot) {
    GameObject& wall = scene.CreateObject("Lid");
    wall.transform().SetPosition({0.5f, 1, 0});
    wall.AddComponent<BoxCollider>().size = {0.4f, 0.1f, 0.4f};
    GameObject& point = scene.CreateObject("Point");
    point.transform().SetPosition({-0.5f, 1, 0});
    BoxCollider& trigger = point.AddComponent<BoxCollider>();
    trigger.size = {0.4f, 0.1f, 0.4f};
    trigger.isTrigger = true;
    Frame();
    EXPECT_FALSE(hits->HitAt(ScreenOf({0.5f, 0, 0})).has_value());
    const auto through = hits->HitAt(ScreenOf({-0.5f, 0, 0}));
    ASSERT_TRUE(through.has_value());
    EXPECT_EQ(through->surface, surface);
}

// Strokes skip the texels that hold their goal already; the texels must come out as they would
// if every stroke weighed every texel. A second surface whose texture is marked changed before
// each stroke never skips anything, so the two must agree texel for texel.
TEST_F(PaintWorld, OverlappingSoftStrokesPaintWhatStrokesThatSkipNothingPaint) {
    GameObject& other = scene.CreateObject("Other");
    other.SetActive(false);
    other.transform().SetPosition({0, -5, 0});
    other.AddComponent<MeshFilter>().mesh = surface->gameObject().GetComponent<MeshFilter>()->mesh;
    other.AddComponent<MeshRenderer>();
    PaintableSurface& fresh = other.AddComponent<PaintableSurface>();
    fresh.width = 64;
    fresh.height = 64;
    fresh.startColor = Color::Black();
    other.SetActive(true);
    Frame();

    auto picture = Texture::Create(4, 4, {0.2f, 0.9f, 0.4f, 1});
    picture->SetPixel(1, 2, {1, 1, 0, 1});
    brush->hardness = 0.3f;
    const Vec3 down = surface->transform().position(), away = fresh.transform().position();
    const struct {
        Vec3 from, to;
        bool textured;
    } strokes[] = {
        {{-0.6f, 0, 0}, {0.6f, 0, 0}, false},    {{-0.6f, 0, 0.05f}, {0.6f, 0, 0.05f}, false},
        {{0.6f, 0, 0}, {-0.6f, 0, 0.1f}, false}, {{0, 0, -0.5f}, {0, 0, 0.5f}, true},
        {{-0.3f, 0, 0}, {0.3f, 0, 0}, true},     {{-0.6f, 0, 0}, {0.6f, 0, 0}, false},
        {{-0.6f, 0, 0}, {0.6f, 0, 0}, false},
    };
    for (const auto& s : strokes) {
        if (s.textured)
            brush->SetTextureBlend(Asset<Texture>::Of(picture), {1, 0.5f, 1, 1}, {1, 1, 1, 1});
        else
            brush->SetColorBlend({1, 0, 0, 1}, {1, 1, 0.5f, 1});
        surface->Paint(down + s.from, down + s.to, *brush);
        fresh.texture()->MarkChanged();
        fresh.Paint(away + s.from, away + s.to, *brush);
    }
    EXPECT_GT(surface->paintedTexels(), 0u);
    EXPECT_EQ(surface->paintedTexels(), fresh.paintedTexels());
    const auto a = surface->texture()->pixels(), b = fresh.texture()->pixels();
    EXPECT_TRUE(std::equal(a.begin(), a.end(), b.begin(), b.end()));
}

// The picture read at every texel on the worker lands where reading each texel puts it.
TEST_F(PaintWorld, APreparedPictureIsUncoveredAsReadingItTexelByTexelWould) {
    auto picture = std::make_shared<Texture>(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            picture->SetPixel(x, y, {x / 4.0f, y / 2.0f, ((x * 2 + y) % 5) / 4.0f, 1});
    const Asset<Texture> design = Asset<Texture>::Of(picture);
    surface->PreparePicture(design).wait();
    const Color tint{1, 0.5f, 1, 1};
    brush->radius = 3;
    brush->SetTextureBlend(design, tint, {1, 1, 1, 1});
    surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
    const auto toByte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    const float tintOf[4] = {tint.r, tint.g, tint.b, tint.a};
    const auto painted = surface->texture()->pixels();
    int wrong = 0;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const Color c = picture->Sample((x + 0.5f) / 64, (y + 0.5f) / 64);
            const float read[4] = {c.r, c.g, c.b, c.a};
            for (int ch = 0; ch < 4; ++ch)
                wrong += painted[(static_cast<std::size_t>(y) * 64 + x) * 4 + ch] !=
                         toByte(toByte(read[ch]) / 255.0f * tintOf[ch]);
        }
    EXPECT_EQ(wrong, 0);
}

// A texel that holds the brush's goal is painted again once the goal or the texel changes.
TEST_F(PaintWorld, AFinishedTexelIsPaintedAgainWhenItsGoalOrItsValueChanges) {
    const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    auto picture = Texture::Create(1, 1, green);
    const struct {
        const char* change;
        std::function<void()> apply;
        Color expected;
    } cases[] = {
        {"nothing", [] {}, red},
        {"brush colour",
         [&] {
             brush->SetColorBlend(green, {1, 1, 1, 1});
         },
         green},
        {"cleared", [&] { surface->Clear(); }, red},
        {"texel written elsewhere",
         [&] {
             surface->texture()->SetPixel(32, 32, blue);
             surface->texture()->MarkChanged();
         },
         red},
        {"picture's pixels",
         [&] {
             brush->SetTextureBlend(Asset<Texture>::Of(picture), Color::White(), {1, 1, 1, 1});
             surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
             picture->SetPixel(0, 0, blue);
             picture->MarkChanged();
         },
         blue},
    };
    for (const auto& c : cases) {
        brush->SetColorBlend(red, {1, 1, 1, 1});
        surface->Clear();
        surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
        c.apply();
        surface->Paint({0, 0, 0}, {0, 0, 0}, *brush);
        EXPECT_EQ(surface->texture()->GetPixel(32, 32), c.expected) << c.change;
        EXPECT_GT(surface->paintedTexels(), 0u) << c.change;
    }
}

}  // namespace
}  // namespace teller
