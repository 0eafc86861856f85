// Navigation on a bank-sized room: one path query across it, and one full build of its mesh.
//
// The room is 12 m by 16 m with walls, a counter across it (passable at one end), a table and
// four pillars. The query runs from the entrance to behind the counter, the longest way there
// is: start and end brought onto the mesh, corridor, corners.

#include <benchmark/benchmark.h>

#include "platform/nav/NavMeshBuilder.h"

namespace teller {
namespace {

NavGeometry BankRoom() {
    NavGeometry g;
    AppendBox(g.walkable, {-6, -0.2f, -8}, {6, 0, 8});
    // Walls, with the entrance in the south one.
    AppendBox(g.obstacles, {-6.2f, 0, -8.2f}, {-1, 3, -8});
    AppendBox(g.obstacles, {1, 0, -8.2f}, {6.2f, 3, -8});
    AppendBox(g.obstacles, {-6.2f, 0, 8}, {6.2f, 3, 8.2f});
    AppendBox(g.obstacles, {-6.2f, 0, -8}, {-6, 3, 8});
    AppendBox(g.obstacles, {6, 0, -8}, {6.2f, 3, 8});
    AppendBox(g.obstacles, {-4, 0, 4}, {6, 1.1f, 4.8f});               // counter
    AppendBox(g.obstacles, {-3.8f, 0, -2.4f}, {-2.2f, 0.75f, -1.5f});  // table
    for (const float x : {-3.5f, 3.5f})
        for (const float z : {-4.0f, 1.0f})
            AppendBox(g.obstacles, {x - 0.25f, 0, z - 0.25f}, {x + 0.25f, 3, z + 0.25f});
    return g;
}

void BM_NavPathQuery(benchmark::State& state) {
    const auto mesh = NavMeshBuilder().Build(BankRoom());
    if (!mesh) {
        state.SkipWithError("no mesh");
        return;
    }
    const Vec3 entrance{0, 0, -7.5f};
    const Vec3 behindCounter{5, 0, 6.5f};
    for (auto _ : state) {
        NavPath path = mesh->FindPath(entrance, behindCounter);
        benchmark::DoNotOptimize(path);
        if (path.status != NavPathStatus::Complete)
            state.SkipWithError("no way behind the counter");
    }
}
BENCHMARK(BM_NavPathQuery)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_NavBuild(benchmark::State& state) {
    const NavGeometry room = BankRoom();
    for (auto _ : state) {
        auto mesh = NavMeshBuilder().Build(room);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_NavBuild)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
