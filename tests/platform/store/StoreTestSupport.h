#pragma once
// Helpers for the save-data tests: a temporary folder, a snapshot of a folder's files, and a way
// to run code where file permissions apply.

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

// Runs `action` where file permissions hold. As root (who may read anything) it runs in a child
// process that has become the unprivileged "nobody" user; otherwise it runs here. Returns the
// message of the exception it threw, "" when it threw none, or nothing when root could not
// drop its privileges.
std::optional<std::string> ErrorWithoutPrivileges(const std::function<void()>& action);

}  // namespace teller::fixture
