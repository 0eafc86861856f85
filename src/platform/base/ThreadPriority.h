#pragma once
// Work a frame never waits for (texel maps, card designs read ahead) runs on worker threads.
// A new thread starts on its parent's core, and until the scheduler moves it, it takes turns
// with the main thread there: a frame that should cost a fraction of a millisecond then lasts a
// whole time slice (about 4 ms). A worker that keeps off the core of the thread that started it
// leaves that thread alone.
//
//     const int core = CurrentCore();           // on the main thread, before starting the worker
//     std::async(std::launch::async, [core] { KeepOffCore(core); ... });

namespace teller {

// The core the calling thread runs on now, or -1 where that is unknown.
int CurrentCore();
// Takes `core` out of the cores the calling thread may run on, when at least one other is
// allowed; otherwise (or for -1, or where the system has no such call) changes nothing.
void KeepOffCore(int core);
// Lets the calling thread run only on a core nothing else wants: for work whose result is
// welcome early but never waited for. Where the system has no such class, changes nothing.
void RunOnlyWhenIdle();

}  // namespace teller
