/*
 * Finds, prepares and locks the folder for save data. A flag or an environment variable picks the
 * path; the constructor then creates the folder, checks its owner and closes it to others. Locking
 * is a separate step that needs the folder to exist: it takes the folder first and the lock file
 * second, and gives back what it holds if either fails.
 */
#include "platform/store/DataDirectory.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace teller {

namespace {

// A variable that is set but empty comes back as an empty string, not nullopt, so Locate has to
// test for both.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

StoreError FolderError(const std::filesystem::path& folder, std::string_view problem) {
    return StoreError(fmt::format("save-data folder '{}' {}", folder.string(), problem));
}

// Creates each missing folder from the top down with exactly 0700, whatever the umask.
void CreateFolders(const std::filesystem::path& folder) {
    std::filesystem::path partial;
    for (const auto& part : folder) {
        // For "/a/b" this is "/", then "/a", then "/a/b", so a parent exists before its child is
        // made.
        partial /= part;
        struct stat info {};
        // stat follows links, so a link to a folder counts as a folder.
        if (stat(partial.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) {
                if (partial == folder)
                    throw FolderError(folder, "is not a folder");
                throw FolderError(folder, fmt::format("cannot be created: '{}' is not a folder",
                                                      partial.string()));
            }
            continue;
        }
        // Only a missing part may be created; an error such as a denied search stops here.
        if (errno != ENOENT)
            throw FolderError(folder, fmt::format("cannot be created: '{}': {}", partial.string(),
                                                  std::strerror(errno)));
        // EEXIST: another process made it between the two calls; the stat of the next part
        // (or the final check) sees what it is.
        if (mkdir(partial.c_str(), 0700) == 0)
            chmod(partial.c_str(), 0700);
        else if (errno != EEXIST)
            throw FolderError(folder, fmt::format("cannot be created: '{}': {}", partial.string(),
                                                  std::strerror(errno)));
    }
}

}  // namespace

DataDirectoryEnvironment DataDirectoryEnvironment::FromProcess() {
    return {Variable("XDG_DATA_HOME"), Variable("HOME")};
}

std::filesystem::path DataDirectory::Locate(const std::optional<std::filesystem::path>& dataDirFlag,
                                            const DataDirectoryEnvironment& environment) {
    if (dataDirFlag) {
        // An empty flag is an error rather than a fall back to the defaults, which would put the
        // save somewhere the player did not ask for.
        if (dataDirFlag->empty())
            throw StoreError("--data-dir needs a folder");
        return *dataDirFlag;
    }
    // An empty value is not absolute either, so it falls through to HOME like a relative one.
    // "/data" gives "/data/teller".
    if (environment.xdgDataHome && std::filesystem::path(*environment.xdgDataHome).is_absolute())
        return std::filesystem::path(*environment.xdgDataHome) / "teller";
    if (environment.home && !environment.home->empty())
        return std::filesystem::path(*environment.home) / ".local" / "share" / "teller";
    throw StoreError(
        "no folder for save data: give --data-dir, or set XDG_DATA_HOME (absolute) or HOME");
}

DataDirectory DataDirectory::Open(const std::optional<std::filesystem::path>& dataDirFlag,
                                  const DataDirectoryEnvironment& environment) {
    return DataDirectory(Locate(dataDirFlag, environment));
}

DataDirectory::DataDirectory(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (folder_.empty())
        throw StoreError("the save-data folder has an empty name");
    // Cuts a trailing slash: "/a/b/" has no file name and becomes "/a/b", while "/" has no
    // relative part and stays.
    if (!folder_.has_filename() && folder_.has_relative_path())
        folder_ = folder_.parent_path();
    CreateFolders(folder_);
    struct stat info {};
    if (stat(folder_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        throw FolderError(folder_, "is not a folder");
    if (access(folder_.c_str(), W_OK | X_OK) != 0)
        throw FolderError(folder_, fmt::format("cannot be written: {}", std::strerror(errno)));
    // Whoever may write the folder may swap the save file for one of their own.
    if (info.st_uid != geteuid())
        throw FolderError(folder_, "belongs to another user; save data needs a folder of its own");
    // Has to come before the chmod below: a folder with mode 1777 that this user owns is refused,
    // not closed to everyone else who uses it.
    if ((info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH))
        throw FolderError(folder_,
                          "is shared with every user; save data needs a folder of its own");
    // 0755 becomes 0700; the owner's own bits stay as they are.
    if ((info.st_mode & 077) != 0)
        chmod(folder_.c_str(), info.st_mode & 0700);
}

// The destructor does not run when a constructor throws, so each failure after the first open has
// to call Release before it throws.
DataDirectoryLock::DataDirectoryLock(const std::filesystem::path& folder) {
    // The folder itself is locked: deleting or replacing the lock file cannot undo that.
    folderFd_ = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd_ < 0)
        throw FolderError(folder, fmt::format("cannot be locked: {}", std::strerror(errno)));
    Lock(folder, folderFd_);
    // ... and still is the folder at that path (not one moved away meanwhile).
    struct stat held {
    }, named{};
    // Device and inode together identify a folder. While the descriptor is open its inode cannot
    // be reused, so a new folder at the same path shows up as different.
    if (fstat(folderFd_, &held) != 0 || stat(folder.c_str(), &named) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
        Release();
        throw FolderError(folder, "was moved while it was being locked");
    }
    // The lock file stays for older copies of the game, which lock only it.
    const std::filesystem::path file = folder / kLockFileName;
    // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
    // descriptor and keep the lock after the game ends. O_NOFOLLOW makes a link in the file's
    // place fail.
    fd_ = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd_ < 0) {
        // Saved first, because the close calls in Release may overwrite errno.
        const int error = errno;
        Release();
        throw FolderError(
            folder, fmt::format("cannot be locked: '{}': {}", file.string(), std::strerror(error)));
    }
    // The mode given to open counts only for a new file and is cut by the umask; this also brings
    // an existing 0644 file to 0600.
    fchmod(fd_, 0600);
    Lock(folder, fd_);
}

void DataDirectoryLock::Lock(const std::filesystem::path& folder, int fd) {
    // LOCK_NB fails at once instead of waiting for the other copy to end. The lock belongs to the
    // open descriptor, so a second lock object in the same process is refused too.
    if (flock(fd, LOCK_EX | LOCK_NB) == 0)
        return;
    const int error = errno;
    Release();
    if (error == EWOULDBLOCK)
        throw FolderError(folder, "is in use by another copy of Teller; close that one first");
    throw FolderError(folder, fmt::format("cannot be locked: {}", std::strerror(error)));
}

void DataDirectoryLock::Release() {
    // Skips descriptors that were never opened; setting -1 makes a repeated call harmless.
    for (int* fd : {&fd_, &folderFd_})
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
}

DataDirectoryLock::~DataDirectoryLock() {
    Release();
}

}  // namespace teller
