// One Engine::Frame of a busy scene: objects with an Update hook, running tweens and sequences
// waiting in the scheduler. The first case is the whole load; the others take it apart.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {
namespace {

// Builds a scene whose load is set by three benchmark arguments, then times single engine frames
// at a fixed 1/60 s step. The setup and one warm-up frame stay outside the timed loop. The load is
// made not to run out, so each timed frame meets the same amount of work, and the counters read at
// the end show what was still active.
constexpr float kFrame = 1.0f / 60.0f;

struct Bobber : Component {
    TELLER_COMPONENT(Bobber)
    float phase = 0;
    void Update() override {
        phase += engine().time().deltaTime();
        transform().SetLocalScale(Vec3(1 + 0.01f * phase));
    }
};

// The delay of 1e9 seconds is far longer than the benchmark runs, so the task stays waiting.
Task<> WaitLong(Scheduler& scheduler, CancellationToken token) {
    co_await Delay(scheduler, 1e9f, token);
}

// The flag is captured by reference, so the caller's variable must outlive every check of it.
Task<> WaitForFlag(Scheduler& scheduler, const bool& flag, CancellationToken token) {
    co_await WaitUntil(
        scheduler, [&flag] { return flag; }, token);
}

void EngineFrame(benchmark::State& state) {
    const int updaters = static_cast<int>(state.range(0));
    const int tweenCount = static_cast<int>(state.range(1));
    const int waiters = static_cast<int>(state.range(2));

    Engine engine(EngineOptions{.seed = 1, .seeded = true});
    engine.log().SetStderr(false);
    Scene& scene = engine.NewScene("Bench");
    TweenSystem& tweens = engine.EmplaceSystem<TweenSystem>(engine);
    const bool flag = false;

    // Roles share objects: 1000, 1000, 1000 makes 1000 objects with all three, not 3000.
    const int objects = std::max({updaters, tweenCount, waiters});
    for (int i = 0; i < objects; ++i) {
        GameObject& o = scene.CreateObject("o" + std::to_string(i));
        if (i < updaters)
            o.AddComponent<Bobber>();
        if (i < tweenCount)
            tweens.MoveLocal(o.transform(), Vec3(1, 2, 3), 0.5f + 0.1f * static_cast<float>(i % 7))
                .SetLoops(-1);
        if (i < waiters) {
            const CancellationToken token = o.DestroyToken();
            // Even indices wait on time and odd ones on a condition, so 1000 waiters split 500 and
            // 500.
            if (i % 2 == 0)
                WaitLong(engine.scheduler(), token).Forget();
            else
                WaitForFlag(engine.scheduler(), flag, token).Forget();
        }
    }
    engine.Frame(kFrame);  // starts the components

    for (auto _ : state)
        engine.Frame(kFrame);

    state.counters["waiting"] = static_cast<double>(engine.scheduler().waitingCount());
    state.counters["tweens"] = static_cast<double>(tweens.runningCount());
}

// The all-zero row gives the cost of an empty frame, to subtract from the others.
BENCHMARK(EngineFrame)
    ->ArgNames({"updates", "tweens", "waits"})
    ->Args({1000, 1000, 1000})
    ->Args({1000, 0, 0})
    ->Args({0, 1000, 0})
    ->Args({0, 0, 1000})
    ->Args({0, 0, 0})
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
