/*
 * Checks where save data goes, how its folder is created and closed to others, and how it is
 * locked for one user at a time. Locate is tested on plain values; the rest works on real folders
 * inside a TempFolder, comparing permission bits and the text of a StoreError. Several tests
 * depend on process-wide state, such as the umask, the effective user or a forked child, and put
 * it back or skip when it doesn't fit.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/store/DataDirectory.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

namespace fs = std::filesystem;
using fixture::TempFolder;
using ::testing::HasSubstr;

// Keeps the sticky and set-id bits along with the permissions. The struct starts zeroed, so a path
// that can't be read gives mode 0 and fails the comparisons here.
mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

TEST(DataDirectoryLocate, PrefersTheFlagThenXdgDataHomeThenHome) {
    struct Case {
        const char* name;
        std::optional<fs::path> flag;
        DataDirectoryEnvironment environment;
        fs::path expected;
    };
    // Each environment is XDG data home, then home. The flag is taken as it stands, even when
    // relative, while a relative or empty XDG value falls through to home. Only the folders found
    // through the environment get "teller" added.
    const std::vector<Case> cases = {
        {"flag wins", fs::path("/saves/a"), {"/xdg", "/home/p"}, "/saves/a"},
        {"relative flag kept", fs::path("saves"), {"/xdg", "/home/p"}, "saves"},
        {"xdg", std::nullopt, {"/xdg", "/home/p"}, "/xdg/teller"},
        {"empty xdg", std::nullopt, {"", "/home/p"}, "/home/p/.local/share/teller"},
        {"relative xdg ignored", std::nullopt, {"xdg", "/home/p"}, "/home/p/.local/share/teller"},
        {"no xdg", std::nullopt, {std::nullopt, "/home/p"}, "/home/p/.local/share/teller"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DataDirectory::Locate(c.flag, c.environment), c.expected) << c.name;
}

TEST(DataDirectoryLocate, WithoutFlagXdgOrHomeThereIsNoFolder) {
    // Empty values have to count as missing, just like unset ones.
    for (const DataDirectoryEnvironment& environment :
         {DataDirectoryEnvironment{std::nullopt, std::nullopt}, DataDirectoryEnvironment{"", ""}}) {
        try {
            DataDirectory::Locate(std::nullopt, environment);
            ADD_FAILURE() << "located a folder";
        } catch (const StoreError& e) {
            // The message has to name the flag, the one way left to choose a folder.
            EXPECT_THAT(e.what(), HasSubstr("--data-dir"));
        }
    }
}

TEST(DataDirectory, CreatesTheFolderAndItsMissingParentsWithMode0700) {
    TempFolder temp;
    const mode_t tempMode = ModeOf(temp.path());
    // Fixed so that the result doesn't depend on who runs the test. A folder made with default
    // permissions would come out as 0755 under this mask, so 0700 has to be asked for. The mask
    // belongs to the whole process and is put back right after.
    const mode_t oldMask = umask(022);
    const DataDirectory data = DataDirectory::Open(std::nullopt, {(temp / "xdg").string(), "/"});
    umask(oldMask);

    EXPECT_EQ(data.folder(), temp / "xdg" / "teller");
    EXPECT_EQ(data.databaseFile(), temp / "xdg" / "teller" / "teller.db");
    EXPECT_EQ(ModeOf(temp / "xdg"), 0700u);
    EXPECT_EQ(ModeOf(temp / "xdg" / "teller"), 0700u);
    EXPECT_EQ(ModeOf(temp.path()), tempMode) << "a folder that existed keeps its mode";
}

TEST(DataDirectory, AnExistingFolderIsUsedWithItsFilesButClosedToOthers) {
    TempFolder temp;
    const mode_t tempMode = ModeOf(temp.path());
    fs::create_directory(temp / "saves");
    // Set outright, because the mode create_directory gives depends on the umask.
    chmod((temp / "saves").c_str(), 0755);
    fixture::WriteFile(temp / "saves" / "teller.db", "kept");

    // The slash at the end must not show in the paths built from it.
    const DataDirectory data((temp / "saves/").string());
    EXPECT_EQ(data.databaseFile(), temp / "saves" / "teller.db");
    EXPECT_EQ(ModeOf(temp / "saves"), 0700u) << "the save data is the player's alone";
    EXPECT_EQ(ModeOf(temp.path()), tempMode) << "only the save-data folder itself is tightened";
    EXPECT_EQ(fixture::ReadFile(data.databaseFile()), "kept");
}

TEST(DataDirectoryLock, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
    TempFolder temp;
    const DataDirectory data(temp / "saves");
    // Held in an optional so that the lock can be let go in the middle of the test.
    std::optional<DataDirectoryLock> first(std::in_place, data.folder());
    try {
        DataDirectoryLock second(data.folder());
        FAIL() << "two holders";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("'" + data.folder().string() + "' is in use"));
    }
    // Another process is refused the same way: the lock is the kernel's, not this process's.
    const pid_t child = fork();
    // The child leaves by _exit on both ways out, so it never runs the destructor of its copy of
    // `temp`, which belongs to the parent, nor the remaining tests. It reports 7 when refused and
    // 0 when it got the lock.
    if (child == 0) {
        try {
            DataDirectoryLock other(data.folder());
            _exit(0);
        } catch (const StoreError&) {
            _exit(7);
        }
    }
    int status = 0;
    // The child must be done before the first lock is released, or it could get in after all.
    waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 7);
    first.reset();
    EXPECT_NO_THROW(DataDirectoryLock again(data.folder()));
}

TEST(DataDirectoryLock, DeletingTheLockFileDoesNotFreeTheFolder) {
    TempFolder temp;
    const DataDirectory data(temp / "saves");
    DataDirectoryLock first(data.folder());
    const auto lockFile = data.folder() / DataDirectoryLock::kLockFileName;
    EXPECT_EQ(ModeOf(lockFile), 0600u);
    // If the lock hung on this file alone, the second holder would create a new one and lock that,
    // and both would hold the folder.
    std::filesystem::remove(lockFile);
    EXPECT_THROW(DataDirectoryLock second(data.folder()), StoreError);
}

// Whoever else may write the folder may swap the save for a file of their own.
TEST(DataDirectory, AFolderOthersCanWriteIsRefused) {
    TempFolder temp;
    const auto shared = temp / "shared";
    std::filesystem::create_directory(shared);
    // Open to everyone, with the sticky bit set. That bit doesn't make the folder acceptable, nor
    // does owning it; a folder like this is refused, not tightened as one with 0755 is.
    chmod(shared.c_str(), 01777);
    EXPECT_THROW(DataDirectory{shared}, StoreError);
    // Only root can give a folder away, so other users stop here with the first half already
    // checked.
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of another user needs root to make";
    const auto theirs = temp / "theirs";
    std::filesystem::create_directory(theirs);
    chmod(theirs.c_str(), 0777);
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    try {
        DataDirectory data(theirs);
        FAIL() << "used another user's folder";
    } catch (const StoreError& e) {
        // The folder is also writable by all, but the message has to give the owner as the reason.
        EXPECT_THAT(e.what(), ::testing::HasSubstr("belongs to another user"));
    }
}

TEST(DataDirectory, AFileInTheWayIsAnErrorNamingTheFolder) {
    struct Case {
        const char* blocker;
        const char* folder;
        const char* problem;
    };
    // The first file sits where the folder itself should be, the second where its parent should
    // be, so one fails on what is found and the other on creating it.
    const std::vector<Case> cases = {
        {"saves", "saves", "is not a folder"},
        {"parent", "parent/saves", "cannot be created: '"},
    };
    for (const Case& c : cases) {
        TempFolder temp;
        fixture::WriteFile(temp / c.blocker, "not a folder");
        const fs::path folder = temp / c.folder;
        try {
            DataDirectory data(folder);
            ADD_FAILURE() << c.folder << " accepted";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'" + folder.string() + "'"));
            EXPECT_THAT(e.what(), HasSubstr(c.problem));
        }
        // The file in the way must come through untouched, not be replaced by a folder.
        EXPECT_EQ(fixture::ReadFile(temp / c.blocker), "not a folder");
    }
}

TEST(DataDirectory, AFolderThatCannotBeCreatedIsAnErrorNamingIt) {
    TempFolder temp;
    fs::create_directory(temp / "locked");
    // Lets another user reach `locked`, so that the failure comes from creating a folder in it and
    // not from getting there.
    chmod(temp.path().c_str(), 0755);
    chmod((temp / "locked").c_str(), 0555);
    const fs::path folder = temp / "locked" / "teller";

    // Root may write in spite of mode 0555, so the attempt has to run without those rights. No
    // message means they could not be dropped.
    const auto message = fixture::ErrorWithoutPrivileges([&] { DataDirectory data(folder); });
    if (!message)
        GTEST_SKIP() << "running as root and cannot drop privileges";
    EXPECT_THAT(*message, HasSubstr("'" + folder.string() + "' cannot be created"));
    EXPECT_THAT(*message, HasSubstr("Permission denied"));
    EXPECT_FALSE(fs::exists(folder));
}

}  // namespace
}  // namespace teller
