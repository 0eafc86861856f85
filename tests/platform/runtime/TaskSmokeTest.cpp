/*
 * Runs a two-level coroutine chain on a bare engine: the parent awaits a child's value, then waits
 * in a delay that the test cancels.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/Task.h"

namespace teller {
namespace {

Task<int> Twice(Engine& e, int x) {
    co_await NextFrame(e.scheduler());
    co_return x * 2;
}

Task<> Outer(Engine& e, int& out, CancellationToken token) {
    out = co_await Twice(e, 21);
    co_await Delay(e.scheduler(), 0.5f, token);
    out = -1;
}

TEST(TaskSmoke, AwaitsAChildAndEndsSilentlyWhenCancelled) {
    Engine engine;
    engine.NewScene("T");
    auto sink = std::make_shared<MemoryLogSink>();
    engine.log().AddSink(sink);
    int out = 0;
    CancellationSource source;
    Outer(engine, out, source.Token()).Forget();
    EXPECT_EQ(out, 0);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(out, 42);
    source.Cancel();
    engine.Frame(1 / 60.0f);
    // Sixty frames make 1 s, twice the 0.5 s delay, so a wait that missed the cancel would have
    // written -1 by now.
    for (int i = 0; i < 60; ++i)
        engine.Frame(1 / 60.0f);
    EXPECT_EQ(out, 42);
    EXPECT_TRUE(sink->Lines().empty());
}

}  // namespace
}  // namespace teller
