// The main thread's cost of a level's saves, committed at once (each write waits for its sync)
// and on the save writer's thread, with how long a write takes to be on disk.
//
//   build/bench/save_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only
//
// One iteration is a level's worth of writes, each in a frame of its own as the game makes them
// (a money note, a count, an analytics event): the frames between them are not timed, only what
// the main thread spends in the write and in delivering the writer's answers. Counters: `worstMs`
// is the dearest single write (the frame a save costs most), `durableMedianMs` / `durableMaxMs` the
// time from a write to its commit landing (background only).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/services/StoredAnalytics.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveWriter.h"

namespace teller {
namespace {

using Clock = std::chrono::steady_clock;

// The writes of one scripted level, in order: money notes, the count, the stage analytics.
constexpr int kMoneyNotes = 24;
constexpr int kEvents = 7;

class Folder {
public:
    Folder() {
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("teller-save-bench-" + std::to_string(random()));
        std::filesystem::create_directories(path_);
    }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::filesystem::path file() const { return path_ / "teller.db"; }

private:
    std::filesystem::path path_;
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void LevelOfSaves(benchmark::State& state) {
    const bool background = state.range(0) != 0;
    Folder folder;
    SaveWriter writer;
    KeyValueStore store(folder.file());
    StoredAnalytics analytics(folder.file());
    if (background) {
        store.CommitOn(writer);
        analytics.CommitOn(writer);
    }
    std::vector<double> writes, durable;
    int money = 0;
    for (auto _ : state) {
        Clock::duration mainThread{};
        for (int i = 0; i < kMoneyNotes + 1 + kEvents; ++i) {
            const auto start = Clock::now();
            if (i < kMoneyNotes)
                store.SetInt("MONEY", money += 10);
            else if (i == kMoneyNotes)
                store.SetInt("LEVELS", store.GetInt("LEVELS") + 1);
            else
                analytics.DesignEvent("Grinding stage", 0.5f);
            writer.Deliver();
            const auto spent = Clock::now() - start;
            mainThread += spent;
            writes.push_back(Ms(spent));
            // The frames until the next write: the writer commits meanwhile.
            writer.WaitIdle();
            if (background)
                durable.push_back(Ms(Clock::now() - start));
        }
        writer.Deliver();
        state.SetIterationTime(std::chrono::duration<double>(mainThread).count());
    }
    state.counters["worstMs"] = *std::max_element(writes.begin(), writes.end());
    state.counters["medianWriteMs"] = Median(writes);
    if (background) {
        state.counters["durableMedianMs"] = Median(durable);
        state.counters["durableMaxMs"] = *std::max_element(durable.begin(), durable.end());
    }
}

BENCHMARK(LevelOfSaves)
    ->ArgName("background")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
