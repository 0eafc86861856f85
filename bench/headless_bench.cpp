// Headless speed, hitches and allocations of the real game in one process.
//
// WholeLevels: the bot plays whole levels headless (seed 1), bot included. x_real_time is game
// seconds (the frames at the headless 1/60 s) per wall second from the start panel on; the boot
// up to the start panel is timed apart (startup_ms, x_real_time_with_startup). Every frame's
// main-thread time gives the worst frame, the 99th percentile and the count above 4 ms; a
// per-move table (the bot's strategy that played last) goes to stderr. main_cpu_ms is the main
// thread's processor time over the play: near the wall time, the play waits for nothing.
//
// SteadyFrame: a play script takes the game to a screen where it waits for the player (the
// start panel, the ID check's decision, each stage's panel), lets it settle, then counts the
// main thread's allocations per frame through the counting operator new below.
//
//     taskset -c 11-14 build/bench/headless_bench --benchmark_repetitions=5 \
//         --benchmark_report_aggregates_only
//
// scripts/bench-headless runs it and prints the medians. To profile the play alone:
//     valgrind --tool=callgrind --instr-atstart=no build/bench/headless_bench \
//         --benchmark_filter=WholeLevels

#include <benchmark/benchmark.h>
#include <execinfo.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_START_INSTRUMENTATION
#define CALLGRIND_STOP_INSTRUMENTATION
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <new>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/Game.h"
#include "idcheck/IDCheckPanels.h"
#include "platform/play/AutoPlayer.h"
#include "platform/play/PlayRunner.h"
#include "platform/runtime/Engine.h"

// ---- a counting allocator: every operator new of this binary counts on its thread ----

namespace {
thread_local std::uint64_t tAllocations = 0;
// With TELLER_BENCH_ALLOC_TRACE set, the steady frames print where each allocation comes from.
thread_local bool tTrace = false;

void Trace() {
    if (!tTrace)
        return;
    tTrace = false;  // no tracing of what the trace itself does
    void* frames[24];
    const int depth = backtrace(frames, 24);
    static const char kLine[] = "---- allocation\n";
    [[maybe_unused]] const auto written = write(2, kLine, sizeof kLine - 1);
    backtrace_symbols_fd(frames + 2, depth - 2, 2);
    tTrace = true;
}

void* Allocate(std::size_t size) {
    ++tAllocations;
    Trace();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    ++tAllocations;
    Trace();
    const auto a = static_cast<std::size_t>(align);
    const std::size_t rounded = (std::max<std::size_t>(size, 1) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    ++tAllocations;
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateAligned(size, align);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}

namespace teller {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using bench::TempFolder;

struct Game {
    Game(const std::string& script, int botLevels) {
        Options options;
        options.headless = true;
        options.seed = 1;
        options.dataDir = (folder.path() / "data").string();
        if (!script.empty()) {
            const fs::path file = folder.path() / "bench.play";
            std::ofstream(file) << script;
            options.play = file.string();
        }
        if (botLevels > 0) {
            options.autoplay = true;
            options.levels = botLevels;
            options.levelsGiven = true;
        }
        session = std::make_unique<GameSession>(options, output, output);
        if (!session->ready())
            throw std::runtime_error("the game did not start: " + output.str());
        session->engine().log().SetStderr(false);
    }

    bool AtStartPanel() {
        Scene* scene = session->engine().activeScene();
        if (!scene || scene->name() != "Game")
            return false;
        const StartUI* start = scene->FindComponent<StartUI>();
        return start && start->isUIEnabled;
    }

    TempFolder folder;
    std::ostringstream output;
    std::unique_ptr<GameSession> session;
};

double Percentile(std::vector<double> values, double p) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

struct MoveStats {
    std::vector<double> ms;
    std::vector<double> allocations;
};

void WholeLevels(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    std::vector<double> frameMs;
    std::map<std::string, MoveStats, std::less<>> moves;
    double startupS = 0, playS = 0;
    long long playFrames = 0, startupFrames = 0;
    for (auto _ : state) {
        const auto boot = Clock::now();
        Game game({}, levels);
        while (!game.AtStartPanel()) {
            game.session->Frame();
            ++startupFrames;
        }
        // Under `valgrind --tool=callgrind --instr-atstart=no` only the play is profiled.
        CALLGRIND_START_INSTRUMENTATION;
        timespec cpu0{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu0);
        const auto start = Clock::now();
        AutoPlayer& bot = *game.session->bot();
        // TELLER_BENCH_COSTS=1: each frame over 4 ms also lists what its systems and phases took.
        game.session->engine().SetProfiling(std::getenv("TELLER_BENCH_COSTS") != nullptr);
        // The thread's processor clock is a system call, not a cheap read: it is read once a
        // frame, and a frame's busy time runs from the reading after the frame before.
        timespec frameCpu0 = cpu0;
        while (!bot.finished()) {
            const std::uint64_t allocations = tAllocations;
            timespec frameCpu1{};
            const auto before = Clock::now();
            game.session->Frame();
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - before).count();
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &frameCpu1);
            frameMs.push_back(ms);
            if (ms > 4) {
                // A frame whose processor time is far below its wall time was held up, not busy.
                const double cpuMs = (frameCpu1.tv_sec - frameCpu0.tv_sec) * 1e3 +
                                     (frameCpu1.tv_nsec - frameCpu0.tv_nsec) / 1e6;
                std::fprintf(stderr,
                             "frame %lld after \"%.*s\": %.2f ms (main thread busy %.2f ms)\n",
                             playFrames, static_cast<int>(bot.lastStrategy().size()),
                             bot.lastStrategy().data(), ms, cpuMs);
                for (const auto& cost : game.session->engine().lastFrameCosts())
                    if (cost.milliseconds >= 0.1)
                        std::fprintf(stderr, "    %-28s %.2f ms\n", cost.name.c_str(),
                                     cost.milliseconds);
            }
            frameCpu0 = frameCpu1;
            // Found by the name's view: a key built every frame would allocate.
            auto move = moves.find(bot.lastStrategy());
            if (move == moves.end())
                move = moves.emplace(std::string(bot.lastStrategy()), MoveStats{}).first;
            MoveStats& m = move->second;
            m.ms.push_back(ms);
            m.allocations.push_back(static_cast<double>(tAllocations - allocations));
            ++playFrames;
        }
        const auto end = Clock::now();
        CALLGRIND_STOP_INSTRUMENTATION;
        timespec cpu1{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu1);
        state.counters["main_cpu_ms"] =
            (cpu1.tv_sec - cpu0.tv_sec) * 1e3 + (cpu1.tv_nsec - cpu0.tv_nsec) / 1e6;
        if (bot.failed())
            state.SkipWithError(("the bot failed: " + bot.Summary()).c_str());
        startupS += std::chrono::duration<double>(start - boot).count();
        playS += std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    const double gameS = static_cast<double>(playFrames) / 60.0;
    const double bootGameS = static_cast<double>(startupFrames) / 60.0;
    state.counters["x_real_time"] = gameS / playS;
    state.counters["x_real_time_with_startup"] = (gameS + bootGameS) / (playS + startupS);
    state.counters["startup_ms"] = 1000 * startupS / static_cast<double>(state.iterations());
    state.counters["game_s_per_level"] = gameS / static_cast<double>(state.iterations() * levels);
    state.counters["worst_frame_ms"] = *std::max_element(frameMs.begin(), frameMs.end());
    state.counters["p99_frame_ms"] = Percentile(frameMs, 0.99);
    state.counters["frames_over_4ms"] = static_cast<double>(
        std::count_if(frameMs.begin(), frameMs.end(), [](double ms) { return ms > 4; }));
    std::fprintf(stderr, "%-22s %7s %9s %9s %9s %9s %9s %9s\n", "last move", "frames", "total_ms",
                 "median_us", "p99_us", "worst_us", "allocs_med", "allocs_max");
    for (const auto& [name, m] : moves)
        std::fprintf(stderr, "%-22s %7zu %9.1f %9.1f %9.1f %9.1f %9.0f %9.0f\n",
                     name.empty() ? "(none yet)" : name.c_str(), m.ms.size(),
                     std::accumulate(m.ms.begin(), m.ms.end(), 0.0), 1000 * Percentile(m.ms, 0.5),
                     1000 * Percentile(m.ms, 0.99),
                     1000 * *std::max_element(m.ms.begin(), m.ms.end()),
                     Percentile(m.allocations, 0.5),
                     *std::max_element(m.allocations.begin(), m.allocations.end()));
}
BENCHMARK(WholeLevels)
    ->ArgName("levels")
    ->Arg(3)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The level's script up to each screen where the game waits for the player.
struct Screen {
    const char* name;
    const char* script;
};
constexpr const char* kToIdCheck =
    "set ClientBehaviour.chanceOfShowingFakeID = 0\n"
    "until StartUI.isUIEnabled == true\n"
    "tap StartUI.startButton\n"
    "until IDCheckUI.isUIEnabled == true\n";
constexpr const char* kToGrinding =
    "tap IDCheckUI.allowButton\n"
    "until CompleteGrindingUI.isUIEnabled == true\n";
constexpr const char* kToChip =
    "tap CompleteGrindingUI.nextStageButton\n"
    "until ChipStageUI.isUIEnabled == true\n"
    "until ChipStage.chip.canMove == true\n";
constexpr const char* kToPaint =
    "tap ChipStageUI.nextStageButton\n"
    "until PaintStageUI.isUIEnabled == true\n";
constexpr const char* kToTyping =
    "drag 120 900 960 900 0.6\n"
    "tap PaintStageUI.continueButton\n"
    "until LetterKeyboardUI.isUIEnabled == true within 20\n";
constexpr const char* kToPin =
    "type TypingStage.id.ClientName\n"
    "key Enter\n"
    "until NumberKeyboardUI.isUIEnabled == true within 30\n";
constexpr const char* kToCompleted =
    "type PinCheck.pinCode\n"
    "key Enter\n"
    "until LevelCompletedUI.isUIEnabled == true within 40\n";

std::string ScriptTo(int screen) {
    const char* parts[] = {kToIdCheck, kToGrinding, kToChip,     kToPaint,
                           kToTyping,  kToPin,      kToCompleted};
    if (screen == 0)
        return "until StartUI.isUIEnabled == true\n";
    std::string s;
    for (int i = 0; i < screen; ++i)
        s += parts[i];
    return s;
}

const char* kScreenNames[] = {"start", "id_check", "grinding", "chip",
                              "paint", "typing",   "pin",      "level_completed"};

void SteadyFrame(benchmark::State& state) {
    const int screen = static_cast<int>(state.range(0));
    state.SetLabel(kScreenNames[screen]);
    Game game(ScriptTo(screen), 0);
    PlayRunner& runner = *game.session->runner();
    for (int frame = 0; !runner.finished(); ++frame) {
        if (frame > 60 * 600) {
            state.SkipWithError("the script did not reach the screen");
            return;
        }
        game.session->Frame();
    }
    if (runner.exitCode() != 0) {
        state.SkipWithError(("the script failed: " + game.output.str()).c_str());
        return;
    }
    // Panels finish growing, loops and idle clips come round.
    for (int i = 0; i < 3 * 60; ++i)
        game.session->Frame();
    if (std::getenv("TELLER_BENCH_ALLOC_TRACE")) {
        void* warm[1];
        backtrace(warm, 1);  // loads what backtrace needs before tracing starts
        tTrace = true;
        for (int i = 0; i < 2; ++i)
            game.session->Frame();
        tTrace = false;
    }
    std::uint64_t allocations = 0, frames = 0, worst = 0;
    CALLGRIND_START_INSTRUMENTATION;
    for (auto _ : state) {
        const std::uint64_t before = tAllocations;
        game.session->Frame();
        const std::uint64_t made = tAllocations - before;
        allocations += made;
        worst = std::max(worst, made);
        ++frames;
    }
    CALLGRIND_STOP_INSTRUMENTATION;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<std::uint64_t>(frames, 1));
    state.counters["allocs_worst_frame"] = static_cast<double>(worst);
}
BENCHMARK(SteadyFrame)->ArgName("screen")->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
