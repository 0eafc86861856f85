/*
 * Exercises the SQLite wrapper on its own: binding and reading values, transactions, and what its
 * errors say. The tests work in the fixture's temporary folder, and those that need rows create
 * the analytics_events table first. Values go in through parameters numbered from 1 and come out
 * of columns numbered from 0, once Step() has returned true. The transaction test opens a second
 * connection to the same file, because only that one shows what has really been committed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/store/Database.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

using ::testing::HasSubstr;

class DatabaseTest : public ::testing::Test {
protected:
    fixture::TempFolder folder;
    const std::filesystem::path file = folder / "teller.db";

    static std::int64_t Count(Database& database) {
        Statement count = database.Prepare("SELECT count(*) FROM analytics_events");
        const Statement::Scope reset(count);
        // count(*) gives one row even for an empty table, so the result of Step() needs no check.
        count.Step();
        return count.ColumnInt(0);
    }
};

// An INTEGER PRIMARY KEY is an alias of SQLite's rowid, which is why a value from
// lastInsertRowId() can be used to look a row up by id.
constexpr const char* analyticsTable =
    "CREATE TABLE IF NOT EXISTS analytics_events"
    "(id INTEGER PRIMARY KEY, kind TEXT, status TEXT, name TEXT, value REAL)";

TEST_F(DatabaseTest, BoundValuesComeBackAsTheyWent) {
    Database database(file);
    database.Exec(analyticsTable);
    Statement insert = database.Prepare(
        "INSERT INTO analytics_events(kind, status, name, value) VALUES(?1, ?2, ?3, ?4)");
    insert.BindText(1, "progression").BindText(2, "complete").BindText(3, "it's \"2\"");
    // 2.125 is 2 + 1/8, exact in binary, so EXPECT_EQ can compare it after the round trip.
    insert.BindReal(4, 2.125).Run();
    const std::int64_t first = database.lastInsertRowId();
    // The statement is reused straight after Run(), with all four parameters bound afresh.
    insert.BindText(1, "design").BindNull(2).BindText(3, "Good").BindInt(4, 3).Run();
    EXPECT_EQ(database.lastInsertRowId(), first + 1);

    Statement select =
        database.Prepare("SELECT kind, status, name, value FROM analytics_events WHERE id = ?1");
    {
        const Statement::Scope reset(select);
        select.BindInt(1, first);
        ASSERT_TRUE(select.Step());
        EXPECT_EQ(select.ColumnText(0), "progression");
        EXPECT_EQ(select.ColumnText(2), "it's \"2\"");
        EXPECT_EQ(select.ColumnReal(3), 2.125);
        EXPECT_FALSE(select.Step());
    }
    const Statement::Scope reset(select);
    select.BindInt(1, first + 1);
    ASSERT_TRUE(select.Step());
    EXPECT_EQ(select.ColumnValueType(1), ValueType::Null);
    EXPECT_EQ(select.ColumnValueType(3), ValueType::Real)
        << "a REAL column keeps integers as reals";
}

TEST_F(DatabaseTest, ATransactionLandsWholeOnCommitAndNotAtAllOtherwise) {
    Database database(file);
    database.Exec(analyticsTable);
    Database other(file);
    {
        // There is no Commit() here: leaving the block destroys the transaction, and that must
        // undo both inserts.
        Transaction transaction(database);
        database.Exec("INSERT INTO analytics_events(kind) VALUES('a')");
        database.Exec("INSERT INTO analytics_events(kind) VALUES('b')");
        EXPECT_EQ(Count(other), 0) << "not visible before the commit";
    }
    EXPECT_EQ(Count(database), 0) << "rolled back when left uncommitted";

    Transaction transaction(database);
    database.Exec("INSERT INTO analytics_events(kind) VALUES('a')");
    database.Exec("INSERT INTO analytics_events(kind) VALUES('b')");
    transaction.Commit();
    EXPECT_EQ(Count(other), 2);
}

TEST_F(DatabaseTest, FailedStatementsNameTheFileAndTheStatement) {
    Database database(file);
    struct Case {
        const char* sql;
        const char* problem;
    };
    // Both halves of the last case are valid SQL; having two statements in one string is what
    // Prepare() must reject.
    for (const Case& c :
         {Case{"SELEKT 1", "syntax error"}, Case{"SELECT * FROM missing", "no such table: missing"},
          Case{"SELECT 1; SELECT 2", "one statement at a time"}}) {
        try {
            database.Prepare(c.sql);
            ADD_FAILURE() << c.sql << " prepared";
        } catch (const StoreError& e) {
            EXPECT_THAT(e.what(), HasSubstr("'" + file.string() + "'"));
            EXPECT_THAT(e.what(), HasSubstr(c.sql));
            EXPECT_THAT(e.what(), HasSubstr(c.problem));
        }
    }
    database.Exec(analyticsTable);
    // The index makes the second "same" fail in Run(), after the statement was prepared without
    // trouble.
    database.Exec("CREATE UNIQUE INDEX one_name ON analytics_events(name)");
    Statement insert = database.Prepare("INSERT INTO analytics_events(name) VALUES(?1)");
    insert.BindText(1, "same").Run();
    EXPECT_THROW(insert.BindText(1, "same").Run(), StoreError);
    insert.BindText(1, "other").Run();  // usable again after a failure
    EXPECT_EQ(Count(database), 2);
}

TEST_F(DatabaseTest, AFileInAFolderThatDoesNotExistIsNamed) {
    const std::filesystem::path missing = folder / "gone" / "teller.db";
    try {
        Database database(missing);
        FAIL() << "opened";
    } catch (const StoreError& e) {
        EXPECT_THAT(e.what(), HasSubstr("'" + missing.string() + "' cannot be created"));
    }
    // The failed open must not leave the parent folder behind either.
    EXPECT_FALSE(std::filesystem::exists(folder / "gone"));
}

}  // namespace
}  // namespace teller
