// Start-up: the whole game process, from its start to the first frame that shows the start
// panel (a play script that ends there), on a fresh save each time; and, for scale, to its
// first frame of all. Headless, and in a window on a virtual X server (started once here, when
// Xvfb is installed). The boot screen's fades take game time: real time in a window, next to
// none headless. A play steps 1/60 s of game time a frame in a window too, so a window row is
// the frames' own cost where they are slower than the display's rate, and never less than the
// fades' real length. The "RealTime" rows play with --real-time: game time follows the clock,
// as in a player's window, so they are what a player waits.
//
// The glyph bakes and the navigation mesh are kept in the cache folder ($XDG_CACHE_HOME, where
// Mesa keeps its compiled shaders too): the rows read a warm one of their own (warmed by one run
// before timing), the "ColdCache" rows an empty one each run, as a first start on a machine.
//
//     build/bench/startup_bench --benchmark_repetitions=10
//
// The game binary is found next to the bench folder (build/teller), or at $TELLER_BINARY.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include "GameProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using teller::bench::GameBinary;
using teller::bench::MakeTempDir;
using teller::bench::RunQuietly;

// A virtual X server for the window runs, with the portrait screen the project's scripts use.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1080x1920x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        // Xvfb writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (pid_ > 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0)
            return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    const std::optional<std::string>& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::optional<std::string> name_;
};

enum class Until { StartPanel, FirstFrame };
enum class Cache { Warm, Cold };
enum class Pace { Stepped, RealTime };

void MeasureStartup(benchmark::State& state, bool window, Until until, Cache cache = Cache::Warm,
                    Pace pace = Pace::Stepped) {
    const fs::path dir = MakeTempDir();
    if (dir.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path script = dir / "start.play";
    std::ofstream(script) << "until scene == \"Game\"\nuntil StartUI.isUIEnabled == true\n";

    std::optional<VirtualDisplay> display;
    if (window) {
        display.emplace();
        if (!display->name()) {
            state.SkipWithError("no virtual X server (is Xvfb installed?)");
            fs::remove_all(dir);
            return;
        }
        setenv("DISPLAY", display->name()->c_str(), 1);
    }
    int run = 0;
    auto command = [&] {
        const fs::path data = dir / ("data" + std::to_string(run++));
        const fs::path cacheFolder =
            cache == Cache::Warm ? dir / "cache" : dir / ("cache" + std::to_string(run));
        setenv("XDG_CACHE_HOME", cacheFolder.c_str(), 1);
        std::vector<std::string> args = {GameBinary().string(), "--data-dir", data.string()};
        if (until == Until::StartPanel)
            args.insert(args.end(), {"--play", script.string()});
        if (pace == Pace::RealTime)
            args.push_back("--real-time");
        else
            args.insert(args.end(), {"--frames", "1"});
        if (!window)
            args.push_back("--headless");
        return args;
    };
    if (cache == Cache::Warm)
        RunQuietly(command());
    for (auto _ : state) {
        if (RunQuietly(command()) != 0) {
            state.SkipWithError("the game did not reach the start panel");
            break;
        }
    }
    unsetenv("XDG_CACHE_HOME");
    if (window)
        unsetenv("DISPLAY");
    fs::remove_all(dir);
}

void BM_StartPanelHeadless(benchmark::State& s) {
    MeasureStartup(s, false, Until::StartPanel);
}
void BM_StartPanelWindow(benchmark::State& s) {
    MeasureStartup(s, true, Until::StartPanel);
}
void BM_StartPanelHeadlessColdCache(benchmark::State& s) {
    MeasureStartup(s, false, Until::StartPanel, Cache::Cold);
}
void BM_StartPanelWindowColdCache(benchmark::State& s) {
    MeasureStartup(s, true, Until::StartPanel, Cache::Cold);
}
void BM_StartPanelWindowRealTime(benchmark::State& s) {
    MeasureStartup(s, true, Until::StartPanel, Cache::Warm, Pace::RealTime);
}
void BM_StartPanelWindowRealTimeColdCache(benchmark::State& s) {
    MeasureStartup(s, true, Until::StartPanel, Cache::Cold, Pace::RealTime);
}
void BM_FirstFrameHeadless(benchmark::State& s) {
    MeasureStartup(s, false, Until::FirstFrame);
}
void BM_FirstFrameWindow(benchmark::State& s) {
    MeasureStartup(s, true, Until::FirstFrame);
}

BENCHMARK(BM_StartPanelHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StartPanelWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StartPanelHeadlessColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StartPanelWindowColdCache)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StartPanelWindowRealTime)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_StartPanelWindowRealTimeColdCache)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(BM_FirstFrameHeadless)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_FirstFrameWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
