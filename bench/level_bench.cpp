// A whole level played by its play script (tests/play/level_good.play: the ID check, grinding,
// chip, paint, typing, PIN and payment, up to the next client), headless, on a fresh save each
// time: the wall time of the process, and how many seconds of game time it plays per wall second.
// The game time is the frames the script needs (found once, before timing, as the fewest
// frames with which it still ends well) at the headless 1/60 s a frame. For scale, the same
// process up to the start panel only.
//
//     build/bench/level_bench --benchmark_repetitions=10
//
// The game binary is found next to the bench folder (build/teller), or at $TELLER_BINARY.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "GameProcess.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/SourcePaths.h"

namespace {

namespace fs = std::filesystem;

using teller::bench::GameBinary;

fs::path LevelScript() {
    return fs::path(TELLER_SOURCE_ASSETS) / ".." / "tests" / "play" / "level_good.play";
}

// Runs the game headless on a fresh data folder; returns its exit code (-1 when it did not run).
int PlayHeadless(const fs::path& script, long frames = 0) {
    const fs::path data = teller::bench::MakeTempDir();
    if (data.empty())
        return -1;
    std::vector<std::string> args = {GameBinary().string(), "--headless", "--data-dir",
                                     data.string(),         "--play",     script.string()};
    if (frames > 0) {
        args.push_back("--frames");
        args.push_back(std::to_string(frames));
    }
    const int code = teller::bench::RunQuietly(args);
    fs::remove_all(data);
    return code;
}

// The fewest frames with which the script still ends well; 0 when it does not end well at all.
long FramesNeeded(const fs::path& script) {
    long high = 60L * 60 * 10;
    if (PlayHeadless(script, high) != 0)
        return 0;
    long low = 1;
    while (low < high) {
        const long mid = (low + high) / 2;
        if (PlayHeadless(script, mid) == 0)
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void TimeRuns(benchmark::State& state, const fs::path& script, double gameSeconds) {
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const int code = PlayHeadless(script);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (code != 0) {
            state.SkipWithError("the script did not end well");
            return;
        }
        state.SetIterationTime(wall);
        if (gameSeconds > 0)
            state.counters["game_s_per_wall_s"] = gameSeconds / wall;
    }
    if (gameSeconds > 0)
        state.counters["game_s"] = gameSeconds;
}

void BM_WholeLevel(benchmark::State& state) {
    static const long frames = FramesNeeded(LevelScript());
    if (frames == 0) {
        state.SkipWithError("level_good.play does not end well");
        return;
    }
    TimeRuns(state, LevelScript(), frames / 60.0);
}
BENCHMARK(BM_WholeLevel)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartPanelOnly(benchmark::State& state) {
    const fs::path script = fs::temp_directory_path() / "teller-level-bench-start.play";
    std::ofstream(script) << "until scene == \"Game\"\nuntil StartUI.isUIEnabled == true\n";
    TimeRuns(state, script, 0);
    fs::remove(script);
}
BENCHMARK(BM_StartPanelOnly)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
