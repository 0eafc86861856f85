/*
 * Puts a thin layer between SQLite and its default VFS. InstallCrashVfs registers a copy of that
 * VFS with its own Open, which gives each file the method table below. Those methods pass calls on
 * to the real file, except that Write also counts and may end the process, and Fetch turns memory
 * mapping off. The counter and the limit are shared by the whole process, so a connection must be
 * opened after the install to be counted.
 */
#include "platform/store/CrashVfs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>

namespace teller::fixture {

namespace {

// Null until the first install, which makes it the mark for "already registered" too.
sqlite3_vfs* base = nullptr;
sqlite3_vfs crashVfs;
std::int64_t crashAt = 0;
std::int64_t writes = 0;

// SQLite allocates szOsFile bytes per file and knows only the header; the rest of the block is
// ours.
struct CrashFile {
    sqlite3_file header;  // first: SQLite sees this
    sqlite3_file* real;   // the base VFS's file, placed right after this struct
};

sqlite3_file* Real(sqlite3_file* f) {
    return reinterpret_cast<CrashFile*>(f)->real;
}

int Close(sqlite3_file* f) {
    // A real file without methods was never opened, so there is nothing to close.
    return Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
}
int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
    return Real(f)->pMethods->xRead(Real(f), buffer, amount, offset);
}
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
    // Counts over all files together, database and journals alike. With crashAt at 3, two writes
    // go through whole and the third is torn.
    ++writes;
    if (crashAt > 0 && writes == crashAt) {
        // Half of a one-byte write is nothing, so it is dropped altogether.
        if (amount > 1)
            Real(f)->pMethods->xWrite(Real(f), buffer, amount / 2, offset);
        // Unlike exit, this runs no handlers or destructors, so SQLite can't tidy up before the
        // process ends.
        _exit(kCrashExitCode);
    }
    return Real(f)->pMethods->xWrite(Real(f), buffer, amount, offset);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
    return Real(f)->pMethods->xTruncate(Real(f), size);
}
int Sync(sqlite3_file* f, int flags) {
    return Real(f)->pMethods->xSync(Real(f), flags);
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
    return Real(f)->pMethods->xFileSize(Real(f), size);
}
int Lock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xLock(Real(f), level);
}
int Unlock(sqlite3_file* f, int level) {
    return Real(f)->pMethods->xUnlock(Real(f), level);
}
int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
}
int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
}
int SectorSize(sqlite3_file* f) {
    return Real(f)->pMethods->xSectorSize(Real(f));
}
int DeviceCharacteristics(sqlite3_file* f) {
    return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
}
// Shared memory goes straight to the base VFS, so changes made through it are not counted as
// writes.
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) {
    Real(f)->pMethods->xShmBarrier(Real(f));
}
int ShmUnmap(sqlite3_file* f, int deleteFlag) {
    return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
}
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
    // No memory-mapped reads: every page goes through Read, every change through Write.
    *out = nullptr;
    (void)f, (void)offset, (void)amount;
    // Success with a null page tells SQLite to use xRead instead.
    return SQLITE_OK;
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* page) {
    (void)f, (void)offset, (void)page;
    return SQLITE_OK;
}

// Version 3 promises the shared memory and fetch entries, so the table must be filled to its end,
// in SQLite's order.
const sqlite3_io_methods methods = {3,
                                    Close,
                                    Read,
                                    Write,
                                    Truncate,
                                    Sync,
                                    FileSize,
                                    Lock,
                                    Unlock,
                                    CheckReservedLock,
                                    FileControl,
                                    SectorSize,
                                    DeviceCharacteristics,
                                    ShmMap,
                                    ShmLock,
                                    ShmBarrier,
                                    ShmUnmap,
                                    Fetch,
                                    Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* crash = reinterpret_cast<CrashFile*>(file);
    crash->real = reinterpret_cast<sqlite3_file*>(crash + 1);
    // Cleared so that pMethods is null if the base open fails before setting it; the check below
    // relies on that.
    std::memset(crash->real, 0, static_cast<std::size_t>(base->szOsFile));
    const int rc = base->xOpen(base, name, crash->real, flags, outFlags);
    // A file whose open failed gets no methods, so SQLite does not close it.
    crash->header.pMethods = crash->real->pMethods ? &methods : nullptr;
    return rc;
}

}  // namespace

void InstallCrashVfs(std::int64_t crashAtWrite) {
    // Set on every call, so a later call starts a new count even when the VFS is already in place.
    crashAt = crashAtWrite;
    writes = 0;
    // By now the default VFS is this one; looking it up again would make it its own base, and Open
    // would call itself without end.
    if (base)
        return;
    base = sqlite3_vfs_find(nullptr);
    crashVfs = *base;
    crashVfs.zName = "crash";
    // Room for both parts of the block that Open lays out.
    crashVfs.szOsFile = static_cast<int>(sizeof(CrashFile)) + base->szOsFile;
    crashVfs.xOpen = Open;
    crashVfs.pNext = nullptr;
    // The 1 makes it the default, so connections that name no VFS use it.
    sqlite3_vfs_register(&crashVfs, 1);
}

std::int64_t CrashVfsWrites() {
    return writes;
}

}  // namespace teller::fixture
