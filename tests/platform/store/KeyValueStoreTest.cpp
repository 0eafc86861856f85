/*
 * Checks the integer store kept in a SQLite file: what survives reopening, which files it refuses
 * to open, and how it behaves when the file is replaced or locked beneath it. Many tests reach the
 * same file by a second route, such as a Database, another store or plain SQLite, to prepare its
 * content or to see what was really stored. The refusal cases form a table: each one builds
 * something at the path, opening a store there must throw a StoreError, and the folder must match
 * a snapshot taken before the attempt. Failed saves go through a SaveStatus attached to the store,
 * whose Retry() writes the failed value again.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveFile.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

using fixture::TempFolder;
using ::testing::HasSubstr;

class KeyValueStoreTest : public ::testing::Test {
protected:
    TempFolder folder;
    // Only a path at first: no file exists until a test makes one, so each test decides what the
    // store finds. It is declared after folder because its initializer uses it.
    const std::filesystem::path file = folder / "teller.db";
};

TEST_F(KeyValueStoreTest, ValuesSurviveClosingAndReopening) {
    {
        KeyValueStore store(file);
        store.SetInt("MONEY", 120);
        store.SetInt("MONEY", 95);  // the last write wins
        store.SetInt("LEVELS", 3);
        store.SetInt("lowest", INT_MIN);
        store.SetInt("highest", INT_MAX);
    }
    // The block above has destroyed the first store, so these values can only come from the file.
    const KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("MONEY"), 95);
    EXPECT_EQ(store.GetInt("LEVELS"), 3);
    EXPECT_EQ(store.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(store.GetInt("highest"), INT_MAX);
}

TEST_F(KeyValueStoreTest, AnOldFileThatOthersMayReadIsClosedToThem) {
    {
        KeyValueStore store(file);
        store.SetInt("MONEY", 7);
    }
    // Loosened only after a store has written a value, so the test starts from a genuine save;
    // opening it again is what must bring the mode back to 0600.
    chmod(file.c_str(), 0644);
    KeyValueStore store(file);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and leaves the nine permission bits.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(store.GetInt("MONEY"), 7);
}

TEST_F(KeyValueStoreTest, ANewFileIsReadableByThePlayerAlone) {
    KeyValueStore store(file);
    store.SetInt("MONEY", 1);
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(KeyValueStoreTest, AbsentKeysReadTheDefaultButAStoredZeroIsPresent) {
    KeyValueStore store(file);
    // Without a default argument an absent key reads 0, the same as a stored zero; HasKey() is
    // what tells them apart.
    EXPECT_EQ(store.GetInt("MONEY"), 0);
    EXPECT_EQ(store.GetInt("MONEY", 7), 7);
    EXPECT_FALSE(store.HasKey("MONEY"));

    store.SetInt("MONEY", 0);
    EXPECT_TRUE(store.HasKey("MONEY"));
    EXPECT_EQ(store.GetInt("MONEY", 7), 0);
    EXPECT_FALSE(store.HasKey("money")) << "keys are case-sensitive";
}

TEST_F(KeyValueStoreTest, DeleteAllRemovesEveryKeyForGood) {
    {
        KeyValueStore store(file);
        store.SetInt("MONEY", 40);
        store.SetInt("TutorialPassed", 1);
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("MONEY"));
        store.SetInt("NumLevel", 1);  // still usable afterwards
    }
    const KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("MONEY"));
    EXPECT_FALSE(store.HasKey("TutorialPassed"));
    EXPECT_EQ(store.GetInt("NumLevel"), 1);
}

TEST_F(KeyValueStoreTest, KeysAreStoredExactlyAsGiven) {
    // These keys would show up quoting, case folding, wildcards or a parameter marker being
    // interpreted, and text cut at a NUL. If keys ended at the NUL, "nul\0inside" (index 9) and
    // "nul" (index 10) would be one key, and reading index 9 would give 10.
    const std::vector<std::string> keys = {
        "MONEY",
        "money",
        "",
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE prefs; --",
        "?1",
        "100% _done_",
        "tab\tand\nnewline",
        std::string("nul\0inside", 10),
        std::string("nul", 3),
        "\xc3\xa9t\xc3\xa9 \xe2\x82\xac",
        std::string(1000, 'k'),
    };
    {
        KeyValueStore store(file);
        // Each key stores its own index, so two keys that fell together would read back a wrong
        // number; the default of -1 below matches no index.
        for (std::size_t i = 0; i < keys.size(); ++i)
            store.SetInt(keys[i], static_cast<int>(i));
    }
    const KeyValueStore store(file);
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(store.GetInt(keys[i], -1), static_cast<int>(i)) << "key #" << i;

    // The round trip above would also pass if the store escaped keys on both writing and reading,
    // so the column is read directly as well.
    Database database(file);
    Statement select = database.Prepare("SELECT key FROM prefs");
    std::set<std::string> stored;
    while (select.Step())
        stored.insert(select.ColumnText(0));
    EXPECT_EQ(stored, std::set<std::string>(keys.begin(), keys.end()));
}

TEST_F(KeyValueStoreTest, StoredValuesOutsideIntRangeReadClamped) {
    struct Case {
        std::int64_t stored;
        int read;
    };
    // INT_MAX is widened before 1 is added, so the sum does not overflow an int. Cutting to 32
    // bits instead of clamping would give 705032704 for 5'000'000'000, -1 for INT64_MAX and 0 for
    // INT64_MIN.
    const std::vector<Case> cases = {
        {std::int64_t{INT_MAX} + 1, INT_MAX}, {5'000'000'000, INT_MAX}, {INT64_MAX, INT_MAX},
        {std::int64_t{INT_MIN} - 1, INT_MIN}, {INT64_MIN, INT_MIN},
    };
    KeyValueStore store(file);
    Database other(file);
    // A second connection writes the wide values, and OR REPLACE keeps them in the one row 'k'.
    // The store was opened earlier, so its GetInt() has to see each change made by the other
    // connection.
    Statement insert = other.Prepare("INSERT OR REPLACE INTO prefs(key, value) VALUES('k', ?1)");
    for (const Case& c : cases) {
        insert.BindInt(1, c.stored).Run();
        EXPECT_EQ(store.GetInt("k"), c.read) << c.stored;
    }
}

TEST_F(KeyValueStoreTest, AStoredValueThatIsNoIntegerIsAnErrorNamingTheKey) {
    KeyValueStore store(file);
    Database other(file);
    // The column's INTEGER affinity converts only what converts without loss, so 'lots' stays text
    // and 2.5 stays a real. Both satisfy NOT NULL and reach the table.
    other.Exec("INSERT INTO prefs(key, value) VALUES('MONEY', 'lots'), ('LEVELS', 2.5)");
    for (const char* key : {"MONEY", "LEVELS"}) {
        try {
            store.GetInt(key);
            ADD_FAILURE() << key << " read without an error";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), HasSubstr(file.string()));
            EXPECT_THAT(e.what(), HasSubstr(std::string("\"") + key + "\""));
        }
    }
    // Writing over the bad value also repairs the key, since the row then holds an integer.
    store.SetInt("MONEY", 5);  // the store goes on working
    EXPECT_EQ(store.GetInt("MONEY"), 5);
}

// Something that is not this store's data is refused, named, and left exactly as it was.
struct RefusedFile {
    const char* name;
    // Called with a path where nothing exists yet; it may leave a file, a folder or a database
    // with its log there.
    std::function<void(const std::filesystem::path&)> make;
    // A part of the expected message, so a short piece such as "another shape" is enough.
    const char* problem;
};

// Through SQLite alone, as another program would write it (no marks, no write-ahead log).
void RawSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    // A failed ASSERT returns from this function only, and the test that called it goes on.
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // sqlite3_exec runs every statement in the string, so one call can both create a table and
    // fill it.
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

void MakeWithSql(const std::filesystem::path& file, const char* sql) {
    Database database(file);
    database.Exec(sql);
}

// The cases run from content that is no database, through prefs objects of the wrong kind or
// shape, to sound databases that belong to something else. The "unmarked empty database" sets
// user_version because that writes a header; without any write the file would stay at zero bytes,
// and an empty file is accepted as a new save.
const std::vector<RefusedFile> refusedFiles = {
    {"text", [](auto& f) { fixture::WriteFile(f, std::string(3000, 'x') + "\nmy notes\n"); },
     "is not a database"},
    {"short garbage", [](auto& f) { fixture::WriteFile(f, "abc"); }, "is not a database"},
    {"zeroes", [](auto& f) { fixture::WriteFile(f, std::string(8192, '\0')); },
     "is not a database"},
    {"folder", [](auto& f) { std::filesystem::create_directory(f); },
     "is a folder, not a database file"},
    {"text values",
     [](auto& f) {
         MakeWithSql(f, "CREATE TABLE prefs(key TEXT, value TEXT)");
         MakeWithSql(f, "INSERT INTO prefs VALUES('MONEY', 'many')");
     },
     "holds a prefs table of another shape: (key TEXT, value TEXT); expected (key TEXT PRIMARY "
     "KEY, value INTEGER NOT NULL)"},
    {"nullable value",
     [](auto& f) { MakeWithSql(f, "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER)"); },
     "another shape"},
    {"extra column",
     [](auto& f) {
         MakeWithSql(f,
                     "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL, note TEXT)");
     },
     "another shape"},
    {"view",
     [](auto& f) { MakeWithSql(f, "CREATE VIEW prefs AS SELECT 'MONEY' AS key, 1 AS value"); },
     "holds a prefs view where a table is expected"},
    // Another program's database: refused before it is switched to the write-ahead log or
    // given tables of ours.
    {"foreign table",
     [](auto& f) { RawSql(f, "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x')"); },
     "is not a Teller save file (it holds the table \"notes\" of another program)"},
    {"foreign mark",
     [](auto& f) {
         // The prefs table has exactly the expected shape, so the application id alone must lead
         // to the refusal. 1234 appears in the message in hexadecimal, as 0x4d2.
         RawSql(f,
                "PRAGMA application_id = 1234; CREATE TABLE prefs(key TEXT PRIMARY KEY, value "
                "INTEGER NOT NULL)");
     },
     "it belongs to another program, application id 0x4d2"},
    {"unmarked empty database", [](auto& f) { RawSql(f, "PRAGMA user_version = 7"); },
     "a database that is not marked as one"},
    // Opening would replay the log into the file (and delete it): judged from the header first.
    {"foreign with pending log",
     [](auto& f) {
         // Built under another name, because SQLite folds the log into the database when its last
         // connection closes. With automatic checkpoints off, the table and its row stay in the
         // log until then.
         sqlite3* db = nullptr;
         ASSERT_EQ(sqlite3_open((f.string() + ".src").c_str(), &db), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(db,
                                "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
                                "CREATE TABLE notes(body TEXT); INSERT INTO notes VALUES('x')",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
         // Copied while still open: the log holds writes the file has not seen.
         std::filesystem::copy_file(f.string() + ".src", f);
         // SQLite finds a log by the database's name plus "-wal", so the copy has to be named
         // after the new file.
         std::filesystem::copy_file(f.string() + ".src-wal", f.string() + "-wal");
         sqlite3_close(db);
         std::filesystem::remove(f.string() + ".src");
     },
     "is not marked as a Teller save file and has unfinished writes in"},
    {"newer Teller",
     [](auto& f) { RawSql(f, "PRAGMA application_id = 1414287921; PRAGMA user_version = 99"); },
     "was written by a newer Teller (save format 99; this one reads up to 1)"},
};

class RefusedFileTest : public KeyValueStoreTest,
                        public ::testing::WithParamInterface<RefusedFile> {};

TEST_P(RefusedFileTest, IsNamedInTheErrorAndLeftUntouched) {
    GetParam().make(file);
    // Taken after make(), so whatever the case itself put in the folder counts as the starting
    // state.
    const fixture::FolderSnapshot before = fixture::Snapshot(folder.path());
    try {
        KeyValueStore store(file);
        FAIL() << "opened";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), HasSubstr("'" + file.string() + "'"));
        EXPECT_THAT(e.what(), HasSubstr(GetParam().problem));
    }
    // The whole folder is compared, so a journal or log file left beside the refused one would
    // fail the test too.
    EXPECT_EQ(fixture::Snapshot(folder.path()), before);
}

TEST_F(KeyValueStoreTest, ADanglingLinkIsRefusedAndNothingIsMadeWhereItPoints) {
    TempFolder elsewhere;
    // The target does not exist: an ordinary open that may create files would follow the link and
    // make stolen.db in the other folder.
    std::filesystem::create_symlink(elsewhere / "stolen.db", file);
    try {
        KeyValueStore store(file);
        FAIL() << "followed the link";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), HasSubstr("is a symbolic link"));
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "stolen.db"));
}

TEST_F(KeyValueStoreTest, AnEmptyFileIsANewSaveAndSaysSo) {
    fixture::WriteFile(file, "");
    KeyValueStore store(file);
    EXPECT_TRUE(store.foundEmpty());
    EXPECT_EQ(store.GetInt("MONEY", 5), 5);
    // foundEmpty() is about a file that was there with nothing in it; a path with no file at all
    // also starts a new save but answers false.
    EXPECT_FALSE(KeyValueStore(folder / "fresh.db").foundEmpty());
}

// Another program (a sync tool, a restore) moves a file over the save, deletes it or puts a
// folder there while the game runs: nothing more is written, into either file.
TEST_F(KeyValueStoreTest, WritesStopWhenThePathNoLongerNamesTheOpenedFile) {
    const struct {
        const char* name;
        // Run while the store has the file open, so the store goes on holding a file that its path
        // no longer names.
        std::function<void(const std::filesystem::path&)> change;
    } cases[] = {
        {"moved over",
         [](const std::filesystem::path& f) {
             const auto other = f.parent_path() / "restored.db";
             {
                 // The inner block closes this store before the rename, so a finished save is what
                 // lands on the path.
                 KeyValueStore restored(other);
                 restored.SetInt("MONEY", 3);
             }
             std::filesystem::rename(other, f);
         }},
        {"deleted", [](const std::filesystem::path& f) { std::filesystem::remove(f); }},
        {"moved away",
         [](const std::filesystem::path& f) {
             std::filesystem::rename(f, f.parent_path() / "aside.db");
         }},
        {"replaced by a folder",
         [](const std::filesystem::path& f) {
             std::filesystem::rename(f, f.parent_path() / "aside.db");
             std::filesystem::create_directory(f);
         }},
    };
    for (const auto& c : cases) {
        // A new folder for each case, so that files such as aside.db from one case cannot show up
        // in the snapshot of the next.
        TempFolder temp;
        const auto path = temp / "teller.db";
        KeyValueStore store(path);
        SaveStatus status;
        store.SetSaveStatus(&status);
        // This write succeeds, which pins the later failures on the change to the path.
        store.SetInt("MONEY", 10);
        c.change(path);
        const fixture::FolderSnapshot after = fixture::Snapshot(temp.path());
        // The two ways of writing report differently: SetInt() throws, while SaveInt() returns
        // false and leaves the problem in the attached status.
        EXPECT_THROW(store.SetInt("MONEY", 20), SaveFileChangedError) << c.name;
        EXPECT_FALSE(store.SaveInt("MONEY", 30)) << c.name;
        EXPECT_TRUE(status.fileChanged()) << c.name;
        EXPECT_THAT(status.message(), HasSubstr("The save file was changed by another program"));
        EXPECT_EQ(fixture::Snapshot(temp.path()), after) << c.name;
    }
}

TEST_F(KeyValueStoreTest, ASaveFileMovedBackTakesTheRetry) {
    KeyValueStore store(file);
    SaveStatus status;
    store.SetSaveStatus(&status);
    std::filesystem::rename(file, folder / "aside.db");
    EXPECT_FALSE(store.SaveInt("MONEY", 40));
    // Nothing is at the path yet, so the retry fails as the save did, and the value must still be
    // kept for the next try.
    EXPECT_FALSE(status.Retry());
    std::filesystem::rename(folder / "aside.db", file);
    // Renaming back puts the very file the store has open at its path again. The retry is not
    // given a value, so the 40 read below comes from the failed SaveInt().
    EXPECT_TRUE(status.Retry());
    EXPECT_EQ(store.GetInt("MONEY"), 40);
}

TEST(SaveFileMark, ANewFileIsMarkedAndAnUnmarkedOneOfOursIsAdopted) {
    TempFolder folder;
    // Reads the marks through a plain Database, because opening a KeyValueStore would itself mark
    // an unmarked file and hide the difference.
    const auto markOf = [](const std::filesystem::path& file) {
        Database database(file);
        return std::pair{database.IntPragma("application_id"), database.IntPragma("user_version")};
    };
    const std::pair<std::int64_t, std::int64_t> teller{SaveFile::applicationId,
                                                       SaveFile::schemaVersion};
    { KeyValueStore store(folder / "new.db"); }
    EXPECT_EQ(markOf(folder / "new.db"), teller);

    // Written before the mark existed: only our tables, no application id.
    RawSql(folder / "old.db",
           "CREATE TABLE prefs(key TEXT PRIMARY KEY, value INTEGER NOT NULL);"
           "INSERT INTO prefs VALUES('MONEY', 120)");
    // The temporary store is destroyed at the end of this statement, so it is gone when the marks
    // are read.
    EXPECT_EQ(KeyValueStore(folder / "old.db").GetInt("MONEY"), 120);
    EXPECT_EQ(markOf(folder / "old.db"), teller);
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, RefusedFileTest, ::testing::ValuesIn(refusedFiles),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "short garbage" becomes "short_garbage". Case names must
                             // remain distinct after the replacement.
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (c == ' ')
                                     c = '_';
                             return name;
                         });

TEST_F(KeyValueStoreTest, AFileWithoutReadOrWritePermissionIsNamedAndLeftUntouched) {
    {
        KeyValueStore store(file);
        store.SetInt("MONEY", 12);
    }
    // Other users may enter and list the folder, so that an attempt made as another user fails on
    // the file's own mode and not on the folder's.
    std::filesystem::permissions(folder.path(), std::filesystem::perms::owner_all |
                                                    std::filesystem::perms::group_read |
                                                    std::filesystem::perms::group_exec |
                                                    std::filesystem::perms::others_read |
                                                    std::filesystem::perms::others_exec);
    const fixture::FolderSnapshot before = fixture::Snapshot(folder.path());
    // No access, read only and write only: the store needs both reading and writing, so each of
    // these must be refused.
    for (const mode_t mode : {0000, 0444, 0222}) {
        // Owned by whoever runs the tests; "nobody" gets the "others" bits.
        chmod(file.c_str(), mode | (mode >> 3) | (mode >> 6));
        // Root is not held back by permission bits, so the attempt has to run without privileges;
        // an empty result means they could not be dropped, and the test is skipped.
        const auto message = fixture::ErrorWithoutPrivileges([&] { KeyValueStore store(file); });
        if (!message)
            GTEST_SKIP() << "running as root and cannot drop privileges";
        EXPECT_THAT(*message, HasSubstr("'" + file.string() + "' cannot be read and written"))
            << "mode " << std::oct << mode;
        // Puts back the mode the file had when the first snapshot was taken, so the comparison is
        // about what the attempt did.
        chmod(file.c_str(), 0600);
        EXPECT_EQ(fixture::Snapshot(folder.path()), before);
    }
    EXPECT_EQ(KeyValueStore(file).GetInt("MONEY"), 12);
}

TEST_F(KeyValueStoreTest, WaitsForAnotherConnectionsWriteInsteadOfFailing) {
    KeyValueStore store(file);
    Database analytics(file);
    analytics.Exec("CREATE TABLE analytics_events(id INTEGER PRIMARY KEY, kind TEXT, value REAL)");

    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false;
    std::thread writer([&] {
        // The INSERT that follows takes SQLite's write lock, and it is held until Commit().
        Transaction transaction(analytics);
        analytics.Exec("INSERT INTO analytics_events(kind, value) VALUES('design', 1)");
        {
            // Set only after the INSERT, so the main thread cannot start its write before the lock
            // is really held.
            std::lock_guard lock(mutex);
            locked = true;
        }
        changed.notify_one();
        // Keeps the lock long enough for SetInt() on the main thread to run into it and have to
        // wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        transaction.Commit();
    });
    {
        std::unique_lock lock(mutex);
        // The predicate covers a wakeup without cause and a notification sent before this wait
        // began.
        changed.wait(lock, [&] { return locked; });
    }
    // EXPECT and not ASSERT: returning early would destroy a thread that has not been joined,
    // which ends the whole test program.
    EXPECT_NO_THROW(store.SetInt("MONEY", 10));
    writer.join();
    EXPECT_EQ(store.GetInt("MONEY"), 10);
}

}  // namespace
}  // namespace teller
