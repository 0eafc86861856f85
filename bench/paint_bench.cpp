// Cost of one brush stroke segment on a 1024 x 1024 paintable card face: the ray through the
// physics world, the blend of every texel in the swept sphere (replacing the surface with a
// design texture), and the changed-region bookkeeping the renderer's upload reads.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/paint/ScreenHitInput.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace {

using namespace teller;

// A card face of 0.86 x 0.54 m filling the width of a portrait screen, as at the camera spot.
struct Card {
    Card() {
        engine.EmplaceSystem<PhysicsWorld>();
        Scene& scene = engine.NewScene("Bench");
        GameObject& cam = scene.CreateObject("Camera");
        cam.transform().SetPosition({0, 1.1f, 0});
        cam.transform().SetRotation(math::LookRotation({0, -1, 0}, {0, 0, 1}));
        camera = &cam.AddComponent<Camera>();
        GameObject& card = scene.CreateObject("Card");
        card.AddComponent<BoxCollider>().size = {0.86f, 0.01f, 0.54f};
        GameObject& face = scene.CreateObject("Face", &card);
        face.SetActive(false);  // the surface is made, at its size, when it is first active
        face.transform().SetLocalPosition({0, 0.006f, 0});
        face.AddComponent<MeshFilter>().mesh =
            Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Plane({0.86f, 0.54f}, 1)));
        face.AddComponent<MeshRenderer>();
        surface = &face.AddComponent<PaintableSurface>();
        surface->width = 1024;
        surface->height = 1024;
        face.SetActive(true);
        GameObject& b = scene.CreateObject("Brush");
        sphere = &b.AddComponent<PaintSphere>();
        sphere->radius = 0.05f;
        sphere->hardness = 0.6f;
        auto design = std::make_shared<Texture>(1024, 1024);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x)
                design->SetPixel(x, y, {x / 1024.0f, y / 1024.0f, 0.5f, 1});
        sphere->SetTextureBlend(Asset<Texture>::Of(design), Color::White(), {1, 1, 1, 1});
        input = &b.AddComponent<ScreenHitInput>();
        for (int i = 0; i < 3; ++i)
            engine.Frame(1 / 60.0f);  // the colliders join the world
    }
    Vec2 ScreenOf(Vec3 world) const {
        return Vec2(camera->WorldToScreenPoint(world, engine.screen().size()));
    }
    Engine engine;
    Camera* camera = nullptr;
    PaintableSurface* surface = nullptr;
    PaintSphere* sphere = nullptr;
    ScreenHitInput* input = nullptr;
};

// One frame's segment of a drag: 40 px (about a brush radius) across the card, back and forth.
void BM_StrokeSegment(benchmark::State& state) {
    Card card;
    const Vec2 a = card.ScreenOf({-0.3f, 0, 0});
    const Vec2 b = card.ScreenOf({0.3f, 0, 0});
    const float length = glm::length(b - a);
    float at = 0;
    card.input->StrokeAlong(a, a, 1, true);
    for (auto _ : state) {
        const Vec2 from = a + (b - a) * (at / length);
        at = at + 40 > length ? 0 : at + 40;
        const Vec2 to = a + (b - a) * (at / length);
        card.surface->texture()->StartChangedRegion();  // as each frame's first stroke does
        benchmark::DoNotOptimize(card.input->StrokeAlong(from, to, 1, false));
    }
    state.counters["painted"] = card.surface->PaintedShare();
}
BENCHMARK(BM_StrokeSegment)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_BuildTexelMap(benchmark::State& state) {
    const Mesh face = Primitives::RoundedBox({0.86f, 0.01f, 0.54f}, 0.004f);
    for (auto _ : state)
        benchmark::DoNotOptimize(TexelMap::Build(face, 1024, 1024));
}
BENCHMARK(BM_BuildTexelMap)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
