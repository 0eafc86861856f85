#pragma once
// Helpers for the save-data tests: a temporary folder, a snapshot of a folder's files, a child
// process that reports through a pipe (to be killed mid-write), and a way to run code where file
// permissions apply.

#include <sys/types.h>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace teller::fixture {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Every entry below a folder with its mode and, for files, a digest of their bytes.
using FolderSnapshot = std::map<std::string, std::string>;
FolderSnapshot Snapshot(const std::filesystem::path& folder);

void WriteFile(const std::filesystem::path& file, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& file);

// A forked child that reports to this process through a pipe. `body(reportTo)` runs in the
// child, which ends when it returns (exit code 0) or throws (exit code 3), without running this
// process's exit handlers. A child still running when the object goes is killed and reaped.
class ChildProcess {
public:
    explicit ChildProcess(const std::function<void(int reportTo)>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next int the child wrote, or nothing once it has ended and every report is read.
    std::optional<int> NextInt();
    // All that the child writes from here until it ends.
    std::string ReadToEnd();
    // Kills it with SIGKILL (when it is still there) and returns its wait status. What it wrote
    // before can still be read.
    int Kill();
    // Waits for it to end by itself and returns its wait status.
    int Wait();

private:
    pid_t pid_ = -1;
    int reports_ = -1;
    std::optional<int> status_;
};

// Runs `action` where file permissions hold. As root (who may read anything) it runs in a child
// process that has become the unprivileged "nobody" user; otherwise it runs here. Returns the
// message of the exception it threw, "" when it threw none, or nothing when root could not
// drop its privileges.
std::optional<std::string> ErrorWithoutPrivileges(const std::function<void()>& action);

}  // namespace teller::fixture
