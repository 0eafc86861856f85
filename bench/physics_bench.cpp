// Cost of one physics step (sync, simulate, write back, contact reports) with 200 dynamic bodies,
// boxes and spheres, on a floor: while they fall and collide, and once they rest.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace {

using namespace teller;

constexpr float kStep = Time::kFixedDelta;

// Two layers of 10 x 10 bodies above a floor; the upper layer is offset so that it lands on the
// lower one and topples.
struct Pile {
    explicit Pile(int count) {
        physics = &engine.EmplaceSystem<PhysicsWorld>();
        Scene& scene = engine.NewScene("Bench");
        GameObject& floor = scene.CreateObject("Floor");
        floor.transform().SetPosition({0, -0.5f, 0});
        floor.AddComponent<BoxCollider>().size = {40, 1, 40};
        for (int i = 0; i < count; ++i) {
            const int layer = i / 100;
            const int x = i % 10;
            const int z = (i / 10) % 10;
            const float shift = layer * 0.45f;
            auto object = std::make_unique<GameObject>("Body");
            object->transform().SetPosition(
                {(x - 4.5f) * 1.1f + shift, 0.6f + layer * 1.3f, (z - 4.5f) * 1.1f + shift});
            object->transform().SetEulerAngles({0, static_cast<float>((i * 37) % 90), 0});
            object->AddComponent<Rigidbody>();
            if (i % 2 == 0)
                object->AddComponent<BoxCollider>().size = Vec3(0.8f);
            else
                object->AddComponent<SphereCollider>().radius = 0.45f;
            GameObject& placed = scene.Insert(std::move(object));
            scene.Awaken(placed);
            bodies.push_back(placed.GetComponent<Rigidbody>());
        }
    }
    int awake() const {
        int n = 0;
        for (const Rigidbody* b : bodies)
            n += b->isSleeping() ? 0 : 1;
        return n;
    }
    Engine engine;
    PhysicsWorld* physics = nullptr;
    std::vector<Rigidbody*> bodies;
};

constexpr int kBodies = 200;

void BM_PhysicsStepColliding(benchmark::State& state) {
    // Rebuilt every 100 steps (2 s), outside the timing, so that the measured steps stay busy.
    auto pile = std::make_unique<Pile>(kBodies);
    int steps = 0;
    for (auto _ : state) {
        if (steps == 100) {
            state.PauseTiming();
            pile.reset();
            pile = std::make_unique<Pile>(kBodies);
            steps = 0;
            state.ResumeTiming();
        }
        pile->physics->Step(kStep);
        ++steps;
    }
    state.counters["bodies"] = static_cast<double>(pile->physics->bodyCount());
}
BENCHMARK(BM_PhysicsStepColliding)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_PhysicsStepResting(benchmark::State& state) {
    Pile pile(kBodies);
    for (int i = 0; i < 500; ++i)
        pile.physics->Step(kStep);
    for (auto _ : state)
        pile.physics->Step(kStep);
    state.counters["bodies"] = static_cast<double>(pile.physics->bodyCount());
    state.counters["awake"] = pile.awake();
}
BENCHMARK(BM_PhysicsStepResting)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
