#include "platform/base/ThreadPriority.h"

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace teller {

int CurrentCore() {
#if defined(__linux__)
    return sched_getcpu();
#else
    return -1;
#endif
}

void KeepOffCore(int core) {
#if defined(__linux__)
    if (core < 0 || core >= CPU_SETSIZE)
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (pthread_getaffinity_np(pthread_self(), sizeof allowed, &allowed) != 0 ||
        !CPU_ISSET(core, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    CPU_CLR(core, &allowed);
    // A refusal leaves the thread where it was: only slower for a frame.
    [[maybe_unused]] const int result =
        pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
#else
    (void)core;
#endif
}

void RunOnlyWhenIdle() {
#if defined(__linux__)
    sched_param none{};
    none.sched_priority = 0;
    // Any thread may lower its own class; a refusal leaves it as it was.
    [[maybe_unused]] const int result = pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
#endif
}

}  // namespace teller
