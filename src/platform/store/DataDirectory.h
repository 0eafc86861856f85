#pragma once
// DataDirectory: the folder that holds the player's save data, and the database file in it.
//
// The folder is `--data-dir DIR` when given, else $XDG_DATA_HOME/teller, else
// $HOME/.local/share/teller. A relative $XDG_DATA_HOME is ignored, as the XDG rules ask.
//
//   DataDirectory data = DataDirectory::Open(flagValue, DataDirectoryEnvironment::FromProcess());
//   KeyValueStore store(data.databaseFile());
//
// Opening creates the folder and any missing parents with mode 0700 (the save data is the
// player's alone). An existing save-data folder of the player's that others may enter is
// tightened to 0700; its parents keep their modes. A path that cannot be created, is not a
// folder, cannot be written or belongs to another user throws StoreError naming the folder.
//
// While the game runs it holds a DataDirectoryLock on the folder, so that two copies of the
// game never write one wallet: the second is refused with "... is in use".

#include <filesystem>
#include <optional>
#include <string>

#include "platform/store/StoreError.h"

namespace teller {

// The environment variables that decide the default folder; tests pass their own.
struct DataDirectoryEnvironment {
    std::optional<std::string> xdgDataHome;
    std::optional<std::string> home;

    static DataDirectoryEnvironment FromProcess();
};

class DataDirectory {
public:
    static constexpr const char* kDatabaseFileName = "teller.db";

    // Which folder to use; throws StoreError when there is no flag and no usable variable.
    static std::filesystem::path Locate(const std::optional<std::filesystem::path>& dataDirFlag,
                                        const DataDirectoryEnvironment& environment);
    // Locates the folder and makes sure it exists.
    static DataDirectory Open(const std::optional<std::filesystem::path>& dataDirFlag,
                              const DataDirectoryEnvironment& environment);

    // Makes sure `folder` exists (creating it and its parents with mode 0700) and is writable.
    explicit DataDirectory(std::filesystem::path folder);

    const std::filesystem::path& folder() const { return folder_; }
    std::filesystem::path databaseFile() const { return folder_ / kDatabaseFileName; }

private:
    std::filesystem::path folder_;
};

// An exclusive lock on a save-data folder (flock on the folder itself and on its file
// "teller.lock", mode 0600), held until destroyed. Deleting the lock file does not free the
// folder. The kernel drops the locks when the process ends, however it ends. Throws StoreError
// when another holder has it, in this process or another.
class DataDirectoryLock {
public:
    static constexpr const char* kLockFileName = "teller.lock";

    explicit DataDirectoryLock(const std::filesystem::path& folder);
    ~DataDirectoryLock();
    DataDirectoryLock(const DataDirectoryLock&) = delete;
    DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

private:
    void Lock(const std::filesystem::path& folder, int fd);
    void Release();

    int fd_ = -1;
    int folderFd_ = -1;
};

}  // namespace teller
