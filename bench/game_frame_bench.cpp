// The whole game in one process, headless: one frame of the real game scene at the start panel,
// the same with extra objects that the frame's systems must not walk (2,000 inactive ones) or
// must handle (500 active meshes), and a soak of ID check visits in wall time per game second.
//
//     build/bench/game_frame_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "TempFolder.h"
#include "app/Game.h"
#include "idcheck/IDCheckPanels.h"
#include "platform/play/PlayRunner.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/runtime/Engine.h"
#include "platform/world/Mesh.h"
#include "platform/world/SceneManager.h"

namespace teller {
namespace {

namespace fs = std::filesystem;

using bench::TempFolder;

// A fresh save, a fixed seed, headless; with a script, the play runner drives it.
struct Game {
    explicit Game(const std::string& script = {}) {
        Options options;
        options.headless = true;
        options.seed = 7;
        options.dataDir = (folder.path() / "data").string();
        if (!script.empty()) {
            const fs::path file = folder.path() / "bench.play";
            std::ofstream(file) << script;
            options.play = file.string();
        }
        session = std::make_unique<GameSession>(options, output, output);
        if (!session->ready())
            throw std::runtime_error("the game did not start: " + output.str());
        session->engine().log().SetStderr(false);
    }

    // Frames until the start panel is up in the game scene.
    void RunToStartPanel() {
        for (int frame = 0; frame < 60 * 60; ++frame) {
            Scene* scene = session->engine().activeScene();
            if (scene && scene->name() == "Game")
                if (const StartUI* start = scene->FindComponent<StartUI>();
                    start && start->isUIEnabled)
                    return;
            session->Frame();
        }
        throw std::runtime_error("the start panel did not show");
    }

    TempFolder folder;
    std::ostringstream output;
    std::unique_ptr<GameSession> session;
};

void AddExtraObjects(Scene& scene, int inactive, int activeMeshes) {
    auto mesh = Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Box(Vec3(0.1f))), "bench box");
    auto add = [&](const std::string& name, bool active) {
        GameObject& o = scene.CreateObject(name);
        o.AddComponent<MeshFilter>().mesh = mesh;
        o.AddComponent<MeshRenderer>();
        o.transform().SetPosition({0, -5, 0});
        o.SetActive(active);
    };
    for (int i = 0; i < inactive; ++i)
        add("Inactive" + std::to_string(i), false);
    for (int i = 0; i < activeMeshes; ++i)
        add("Mesh" + std::to_string(i), true);
}

void StartPanelFrame(benchmark::State& state) {
    Game game;
    game.RunToStartPanel();
    const int inactive = static_cast<int>(state.range(0));
    const int meshes = static_cast<int>(state.range(1));
    AddExtraObjects(*game.session->engine().activeScene(), inactive, meshes);
    for (int i = 0; i < 10; ++i)
        game.session->Frame();
    for (auto _ : state)
        game.session->Frame();
}
BENCHMARK(StartPanelFrame)
    ->ArgNames({"inactive", "meshes"})
    ->Args({0, 0})
    ->Args({2000, 0})
    ->Args({2000, 500})
    ->Unit(benchmark::kMicrosecond);

// Visits of the ID check, fakes only, denied and allowed in turn; each ends on its outcome
// panel's button.
std::string VisitsScript(int visits) {
    std::string s = "set ClientBehaviour.chanceOfShowingFakeID = 1\ntap StartUI.startButton\n";
    for (int i = 0; i < visits; ++i) {
        s += "until IDCheckUI.isUIEnabled == true\n";
        if (i % 2 == 0)
            s += "tap IDCheckUI.denyButton\nuntil CopsGrabCriminalUI.isUIEnabled == true\n"
                 "tap CopsGrabCriminalUI.nextLevelButton\n"
                 "until CopsGrabCriminalUI.isUIEnabled == false\n";
        else
            s += "tap IDCheckUI.allowButton\nuntil MissedCriminalUI.isUIEnabled == true\n"
                 "tap MissedCriminalUI.tryAgainButton\n"
                 "until MissedCriminalUI.isUIEnabled == false\n";
    }
    return s;
}

void IDCheckSoak(benchmark::State& state) {
    const int visits = static_cast<int>(state.range(0));
    double gameSeconds = 0;
    double wallSeconds = 0;
    for (auto _ : state) {
        Game game(VisitsScript(visits));
        const float startTime = game.session->engine().time().time();
        const auto start = std::chrono::steady_clock::now();
        PlayRunner& runner = *game.session->runner();
        while (!runner.finished())
            game.session->Frame();
        const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
        if (runner.exitCode() != 0)
            state.SkipWithError(("the soak script failed: " + game.output.str()).c_str());
        gameSeconds += game.session->engine().time().time() - startTime;
        wallSeconds += wall.count();
        state.SetIterationTime(wall.count());
    }
    state.counters["ms_per_game_s"] = 1000.0 * wallSeconds / gameSeconds;
    state.counters["x_real_time"] = gameSeconds / wallSeconds;
    state.counters["game_s_per_visit"] =
        gameSeconds / (static_cast<double>(state.iterations()) * visits);
}
BENCHMARK(IDCheckSoak)
    ->Arg(20)
    ->Arg(100)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
