#include "platform/base/ThreadPriority.h"

#include <gtest/gtest.h>

#include <thread>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace teller {

#if defined(__linux__)
// Read-ahead work takes only cores nothing else wants, and only the thread that asks for it.
TEST(ThreadPriority, AThreadThatRunsOnlyWhenIdleLeavesItsStarterAsItWas) {
    const int starterBefore = sched_getscheduler(0);
    int worker = -1;
    std::thread([&worker] {
        RunOnlyWhenIdle();
        worker = sched_getscheduler(0);
    }).join();
    EXPECT_EQ(worker, SCHED_IDLE);
    EXPECT_EQ(sched_getscheduler(0), starterBefore);
}
#endif

}  // namespace teller
