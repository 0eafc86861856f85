#include "platform/store/Database.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/store/SaveFile.h"

namespace teller {

namespace {

// When a connection last found the file locked and waited, in steady-clock ticks.
std::atomic<std::int64_t> lastLockWait{0};

// The SQL text holds no values (they are bound), so it is safe and useful in a message.
std::string Doing(std::string_view verb, std::string_view sql) {
    return fmt::format("{} \"{}\"", verb, sql);
}

}  // namespace

// ---- Statement ----

Statement::Statement(const Database& database, sqlite3_stmt* statement)
    : database_(&database), statement_(statement) {}

Statement::Statement(Statement&& other) noexcept
    : database_(other.database_), statement_(std::exchange(other.statement_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(statement_);
        database_ = other.database_;
        statement_ = std::exchange(other.statement_, nullptr);
    }
    return *this;
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

void Statement::Fail(std::string_view doing) const {
    throw database_->SqliteError(Doing(doing, sqlite3_sql(statement_)));
}

Statement& Statement::BindInt(int index, std::int64_t value) {
    if (sqlite3_bind_int64(statement_, index, value) != SQLITE_OK)
        Fail("cannot bind a value in");
    return *this;
}

Statement& Statement::BindReal(int index, double value) {
    if (sqlite3_bind_double(statement_, index, value) != SQLITE_OK)
        Fail("cannot bind a value in");
    return *this;
}

Statement& Statement::BindText(int index, std::string_view value) {
    // SQLITE_TRANSIENT: SQLite copies the bytes, the view may end before the statement runs.
    if (sqlite3_bind_text64(statement_, index, value.data(), value.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8) != SQLITE_OK)
        Fail("cannot bind a value in");
    return *this;
}

Statement& Statement::BindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK)
        Fail("cannot bind a value in");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    Fail("cannot run");
}

void Statement::Run() {
    const Scope reset(*this);
    while (Step()) {
    }
}

void Statement::Reset() noexcept {
    // The result of reset repeats the last step's error, which Step has already reported.
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

ValueType Statement::ColumnValueType(int column) const {
    switch (sqlite3_column_type(statement_, column)) {
        case SQLITE_INTEGER:
            return ValueType::Integer;
        case SQLITE_FLOAT:
            return ValueType::Real;
        case SQLITE_TEXT:
            return ValueType::Text;
        case SQLITE_BLOB:
            return ValueType::Blob;
        default:
            return ValueType::Null;
    }
}

std::int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(statement_, column);
}

double Statement::ColumnReal(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::string Statement::ColumnText(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(text, static_cast<std::size_t>(size)) : std::string();
}

// ---- Database ----

Database::Database(std::filesystem::path file, const std::function<void(Database&)>& inspect,
                   const std::function<void(Database&)>& setUp)
    : file_(std::move(file)) {
    CheckCanOpen();
    // Only an owner judges a file; a bare connection (a second one to a file in use) opens it.
    if (existed_ && !foundEmpty_ && inspect)
        CheckHeader();
    // Save data is the player's alone; SQLite would create the file readable by everyone, and
    // gives its log files the mode of the database file.
    const int created =
        open(file_.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (created >= 0)
        close(created);
    const int rc =
        sqlite3_open_v2(file_.c_str(), &connection_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        StoreError error = connection_ ? SqliteError("cannot be opened")
                                       : Error("cannot be opened: out of memory");
        sqlite3_close_v2(connection_);
        throw error;
    }
    sqlite3_extended_result_codes(connection_, 1);
    sqlite3_busy_handler(connection_, &Database::BusyWait, this);
    try {
        // SQLite opens lazily; reading the schema reads the header and finds a foreign file now,
        // before anything is written to it.
        Statement probe = Prepare("SELECT count(*) FROM sqlite_master");
        probe.Run();
        if (sqlite3_db_readonly(connection_, "main") == 1)
            throw Error("cannot be written");
        // The file SQLite has just opened: every later write checks that the path still names it.
        struct stat opened {};
        if (lstat(file_.c_str(), &opened) != 0)
            throw Error(fmt::format("cannot be opened: {}", std::strerror(errno)));
        device_ = static_cast<std::uint64_t>(opened.st_dev);
        inode_ = static_cast<std::uint64_t>(opened.st_ino);
        Exec("PRAGMA synchronous=FULL");
        if (inspect)
            inspect(*this);
        TightenModes();
        if (setUp)
            setUp(*this);
        // Switching the journal mode is a write to the file, hence after the inspection.
        Exec("PRAGMA journal_mode=WAL");
    } catch (...) {
        sqlite3_close_v2(connection_);
        throw;
    }
}

Database::~Database() {
    sqlite3_close_v2(connection_);
}

void Database::CheckCanOpen() {
    // SQLite says only "unable to open database file"; name the actual reason instead.
    std::error_code ec;
    const std::filesystem::path folder =
        file_.has_parent_path() ? file_.parent_path() : std::filesystem::path(".");
    struct stat info {};
    if (lstat(file_.c_str(), &info) == 0) {
        existed_ = true;
        // A link could lead the save anywhere, out of the data folder too.
        if (S_ISLNK(info.st_mode))
            throw Error("is a symbolic link; the save file must be a file of its own");
        if (S_ISDIR(info.st_mode))
            throw Error("is a folder, not a database file");
        if (!S_ISREG(info.st_mode))
            throw Error("is not a regular file");
        if (access(file_.c_str(), R_OK | W_OK) != 0)
            throw Error(fmt::format("cannot be read and written: {}", std::strerror(errno)));
        foundEmpty_ = info.st_size == 0;
    } else if (errno != ENOENT) {
        throw Error(fmt::format("cannot be opened: {}", std::strerror(errno)));
    } else if (!std::filesystem::is_directory(folder, ec)) {
        throw Error(
            fmt::format("cannot be created: its folder '{}' does not exist", folder.string()));
    }
    // The write-ahead log and its index live beside the file.
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        throw Error(fmt::format("cannot be used: its folder '{}' is not writable: {}",
                                folder.string(), std::strerror(errno)));
}

void Database::CheckHeader() const {
    // Read by hand: SQLite would replay a pending log into the file as it opens it, so a file
    // that may be someone else's is judged before SQLite touches it.
    const int fd = open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        throw Error(fmt::format("cannot be read: {}", std::strerror(errno)));
    unsigned char header[100] = {};
    const ssize_t n = pread(fd, header, sizeof header, 0);
    close(fd);
    static constexpr char kMagic[16] = "SQLite format 3";
    if (n != static_cast<ssize_t>(sizeof header) || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        throw Error("is not a database");
    const auto bigEndian = [&](std::size_t at) {
        return (static_cast<std::uint32_t>(header[at]) << 24) |
               (static_cast<std::uint32_t>(header[at + 1]) << 16) |
               (static_cast<std::uint32_t>(header[at + 2]) << 8) | header[at + 3];
    };
    const std::uint32_t applicationId = bigEndian(68);
    const auto version = static_cast<std::int32_t>(bigEndian(60));
    if (applicationId == static_cast<std::uint32_t>(SaveFile::applicationId)) {
        if (version > SaveFile::schemaVersion)
            throw Error(fmt::format(
                "was written by a newer Teller (save format {}; this one reads up to {})", version,
                SaveFile::schemaVersion));
        return;
    }
    if (applicationId != 0)
        throw Error(
            fmt::format("is not a Teller save file (it belongs to another program, application id "
                        "{:#x})",
                        applicationId));
    for (const char* suffix : {"-wal", "-journal"}) {
        struct stat companion {};
        const std::string path = file_.string() + suffix;
        if (lstat(path.c_str(), &companion) == 0 && companion.st_size > 0)
            throw Error(fmt::format(
                "is not marked as a Teller save file and has unfinished writes in '{}'", path));
    }
}

void Database::CheckUnchanged() const {
    struct stat info {};
    if (lstat(file_.c_str(), &info) != 0 || !S_ISREG(info.st_mode) ||
        static_cast<std::uint64_t>(info.st_dev) != device_ ||
        static_cast<std::uint64_t>(info.st_ino) != inode_)
        throw SaveFileChangedError(
            fmt::format("save file '{}' was changed by another program (moved, replaced or "
                        "deleted while the game ran); nothing more is written to it",
                        file_.string()));
}

void Database::Write(const std::function<void()>& write) {
    CheckUnchanged();
    write();
}

void Database::TightenModes() const {
    // Only a file of ours: someone else's file keeps the mode its owner chose.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const std::string path = file_.string() + suffix;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid() &&
            (info.st_mode & 077) != 0)
            chmod(path.c_str(), info.st_mode & 0700);
    }
}

void Database::SetBusyTimeout(int milliseconds) {
    busyTimeoutMs_ = milliseconds;
}

int Database::BusyWait(void* database, int attempts) {
    // SQLite's own timed wait, but one that says it is waiting: a headless run keeps real time
    // meanwhile, so that the wait is as long in game time as a player would see it.
    auto& self = *static_cast<Database*>(database);
    const auto now = std::chrono::steady_clock::now();
    if (attempts == 0)
        self.busySince_ = now;
    const auto left = std::chrono::milliseconds(self.busyTimeoutMs_) - (now - self.busySince_);
    if (left <= std::chrono::steady_clock::duration::zero())
        return 0;
    lastLockWait = now.time_since_epoch().count();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(25)));
    return 1;
}

bool Database::SomeoneWaitsForALock() {
    const std::int64_t last = lastLockWait.load();
    return last != 0 && std::chrono::steady_clock::now().time_since_epoch() -
                                std::chrono::steady_clock::duration(last) <
                            std::chrono::milliseconds(50);
}

std::int64_t Database::IntPragma(std::string_view name) {
    Statement read = Prepare(fmt::format("PRAGMA {}", name));
    const Statement::Scope reset(read);
    return read.Step() ? read.ColumnInt(0) : 0;
}

void Database::Exec(std::string_view sql) {
    Prepare(sql).Run();
}

Statement Database::Prepare(std::string_view sql) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(connection_, sql.data(), static_cast<int>(sql.size()),
                                      &statement, &tail);
    if (rc != SQLITE_OK)
        throw SqliteError(Doing("cannot prepare", sql));
    if (!statement)
        throw Error(fmt::format("cannot prepare \"{}\": no statement in it", sql));
    Statement prepared(*this, statement);
    if (tail && tail != sql.data() + sql.size() &&
        std::string_view(tail, sql.data() + sql.size() - tail).find_first_not_of(" \t\n;") !=
            std::string_view::npos)
        throw Error(fmt::format("cannot prepare \"{}\": one statement at a time", sql));
    return prepared;
}

std::int64_t Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(connection_);
}

StoreError Database::Error(std::string_view problem) const {
    return StoreError(fmt::format("save file '{}' {}", file_.string(), problem));
}

StoreError Database::SqliteError(std::string_view doing) const {
    const int code = sqlite3_extended_errcode(connection_);
    if ((code & 0xff) == SQLITE_NOTADB)
        return Error("is not a database");
    if ((code & 0xff) == SQLITE_CORRUPT)
        return Error(fmt::format("is damaged ({})", sqlite3_errmsg(connection_)));
    // What a player can act on, rather than the statement that met it.
    if ((code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED)
        return Error("is in use by another program (the database is locked)");
    if ((code & 0xff) == SQLITE_FULL)
        return Error("cannot be written: the disk is full");
    if ((code & 0xff) == SQLITE_READONLY)
        return Error("cannot be written: it is read-only");
    if ((code & 0xff) == SQLITE_IOERR)
        return Error(fmt::format("cannot be written: {}", sqlite3_errmsg(connection_)));
    return Error(fmt::format("{}: {}", doing, sqlite3_errmsg(connection_)));
}

// ---- Transaction ----

Transaction::Transaction(Database& database) : database_(database) {
    database_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!open_)
        return;
    try {
        database_.Exec("ROLLBACK");
    } catch (const StoreError&) {
        // SQLite has already rolled back when a failed statement ended the transaction.
    }
}

void Transaction::Commit() {
    database_.Exec("COMMIT");
    open_ = false;
}

}  // namespace teller
