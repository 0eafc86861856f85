#pragma once
// A test VFS for SQLite that ends the process at the Nth write, the way SQLite tests its own
// crash safety. It wraps the system's default VFS and becomes the default, so every connection
// the process opens afterwards goes through it. Call it in a child process only.
//
// The Nth write puts only its first half on disk (a torn write) and then ends the process with
// _exit(kCrashExitCode), as a kill or power cut between two system calls would. Writes before it
// are whole, as the kernel keeps them for a killed process.

#include <cstdint>

namespace teller::fixture {

inline constexpr int kCrashExitCode = 99;

// 0 counts writes without ending the process.
void InstallCrashVfs(std::int64_t crashAtWrite);
// Writes through the VFS so far.
std::int64_t CrashVfsWrites();

}  // namespace teller::fixture
