// Cost of one physics step of the grinding scene: the table and its barrier walls, the card
// blank (a static body with 20 frozen pieces around its rim) and the grinder, a dynamic body
// steered along the card's near edge against the pieces, as the joystick drives it.

#include <benchmark/benchmark.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

using namespace teller;

constexpr float kStep = Time::kFixedDelta;

struct GrindingTable {
    GrindingTable() {
        physics = &engine.EmplaceSystem<PhysicsWorld>();
        Scene& scene = engine.NewScene("Bench");
        Box(scene, "Table", {0, -0.45f, 0}, {2.4f, 0.9f, 1.2f});
        for (const auto& [at, size] :
             {std::pair<Vec3, Vec3>{{0, 0.1f, -0.62f}, {2.4f, 0.2f, 0.05f}},
              {{0, 0.1f, 0.62f}, {2.4f, 0.2f, 0.05f}},
              {{-1.22f, 0.1f, 0}, {0.05f, 0.2f, 1.3f}},
              {{1.22f, 0.1f, 0}, {0.05f, 0.2f, 1.3f}}})
            Box(scene, "Wall", at, size);
        GameObject& card = Box(scene, "Card", {0, 0.011f, 0}, {0.6f, 0.02f, 0.38f});
        for (int i = 0; i < 20; ++i) {
            const bool longSide = i < 14;
            const int k = longSide ? i % 7 : (i - 14) % 3;
            const float side = (longSide ? i / 7 : (i - 14) / 3) == 0 ? -1.0f : 1.0f;
            const Vec3 at = longSide ? Vec3(-0.3f + 0.6f * (k + 0.5f) / 7, 0, side * 0.21f)
                                     : Vec3(side * 0.32f, 0, -0.19f + 0.38f * (k + 0.5f) / 3);
            GameObject& piece = scene.CreateObject("Piece", &card);
            piece.transform().SetLocalPosition(at);
            piece.AddComponent<BoxCollider>().size =
                longSide ? Vec3(0.08f, 0.02f, 0.045f) : Vec3(0.045f, 0.02f, 0.12f);
            Rigidbody& rb = piece.AddComponent<Rigidbody>();
            rb.useGravity = false;
            rb.FreezeAll();
        }
        GameObject& g = scene.CreateObject("Grinder");
        g.transform().SetPosition({-0.4f, 0, -0.3f});
        g.AddComponent<BoxCollider>().size = {0.17f, 0.09f, 0.17f};
        grinder = &g.AddComponent<Rigidbody>();
        grinder->mass = 3;
        grinder->freezeRotationX = grinder->freezeRotationY = grinder->freezeRotationZ = true;
        for (int i = 0; i < 50; ++i)
            physics->Step(kStep);
    }
    static GameObject& Box(Scene& scene, const char* name, Vec3 at, Vec3 size) {
        GameObject& o = scene.CreateObject(name);
        o.transform().SetPosition(at);
        o.AddComponent<BoxCollider>().size = size;
        return o;
    }
    // One step with the stick pushed left or right, turning at the ends of the edge.
    void Step() {
        const Vec3 p = grinder->position();
        if (p.x > 0.4f)
            direction = -1;
        if (p.x < -0.4f)
            direction = 1;
        grinder->MovePosition(p + Vec3(direction * 0.75f * kStep, 0, 0.1f * kStep));
        physics->Step(kStep);
    }
    Engine engine;
    PhysicsWorld* physics = nullptr;
    Rigidbody* grinder = nullptr;
    float direction = 1;
};

void BM_GrindingStep(benchmark::State& state) {
    GrindingTable table;
    for (auto _ : state)
        table.Step();
    state.counters["bodies"] = static_cast<double>(table.physics->bodyCount());
}
BENCHMARK(BM_GrindingStep)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
