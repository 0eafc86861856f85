/*
 * Checks that a cache file gives its payload back for exactly the kind and key it was written
 * under, and that other outcomes get their own status. The main test runs a table: each row starts
 * from a good file in a fresh folder, spoils it, reads it with the row's kind and key, and
 * compares status and payload. Bytes and Put let a row alter the raw file without going through
 * the writer under test. The remaining tests cover overwriting and the choice of the default
 * folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "platform/base/CacheFile.h"
#include "platform/store/StoreTestSupport.h"

namespace teller {
namespace {

std::vector<std::uint8_t> Bytes(const std::filesystem::path& file) {
    // A file that cannot be opened yields no bytes, so the rows that shrink or index the result
    // rely on the write having succeeded first.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are flushed before
    // the file is read again.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Every way a cache file can fail to match is told apart from a hit, and none gives a payload.
TEST(CacheFile, ReadsBackOnlyAnUndamagedFileOfItsKindAndKey) {
    const std::vector<std::uint8_t> payload = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const struct {
        const char* what;
        // Receives the path of a good file. The kind and key below are what the read asks for; the
        // write uses TEST and 42 in every row.
        std::function<void(const std::filesystem::path&)> spoil;
        std::string_view kind;
        std::uint64_t key;
        CacheStatus expected;
    } cases[] = {
        {"as written", [](const auto&) {}, "TEST", 42, CacheStatus::Hit},
        {"no file", [](const auto& f) { std::filesystem::remove(f); }, "TEST", 42,
         CacheStatus::Missing},
        {"another key: made from other inputs", [](const auto&) {}, "TEST", 43, CacheStatus::Stale},
        {"another kind", [](const auto&) {}, "GLYF", 42, CacheStatus::Corrupt},
        {"cut short",
         [](const auto& f) {
             auto b = Bytes(f);
             b.resize(b.size() - 3);
             Put(f, b);
         },
         "TEST", 42, CacheStatus::Corrupt},
        {"cut inside the header",
         [](const auto& f) {
             auto b = Bytes(f);
             b.resize(10);
             Put(f, b);
         },
         "TEST", 42, CacheStatus::Corrupt},
        {"a byte of the payload changed",
         [](const auto& f) {
             auto b = Bytes(f);
             // Index 26 must fall inside the nine payload bytes for this row to test what its
             // label says; a longer header would move the damage elsewhere.
             b[26] ^= 0x40;
             Put(f, b);
         },
         "TEST", 42, CacheStatus::Corrupt},
        {"a byte more",
         [](const auto& f) {
             auto b = Bytes(f);
             b.push_back(0);
             Put(f, b);
         },
         "TEST", 42, CacheStatus::Corrupt},
        {"empty", [](const auto& f) { Put(f, {}); }, "TEST", 42, CacheStatus::Corrupt},
        {"a folder in its place",
         [](const auto& f) {
             // The path must be freed first, because a directory cannot be created where a file
             // exists.
             std::filesystem::remove(f);
             std::filesystem::create_directory(f);
         },
         "TEST", 42, CacheStatus::Unreadable},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fixture::TempFolder folder;
        // Nothing here creates "sub", so the write has to make the missing parent folder itself.
        const auto file = folder / "sub" / "x.cache";
        ASSERT_EQ(WriteCacheFile(file, "TEST", 42, payload), "");
        c.spoil(file);
        // Starts with a stray byte so that a failed read must clear the vector; leaving it
        // untouched would fail the comparison below.
        std::vector<std::uint8_t> read = {0xFF};
        const CacheRead result = ReadCacheFile(file, c.kind, c.key, read);
        EXPECT_EQ(result.status, c.expected);
        EXPECT_EQ(read, c.expected == CacheStatus::Hit ? payload : std::vector<std::uint8_t>{});
        if (c.expected == CacheStatus::Corrupt || c.expected == CacheStatus::Unreadable) {
            EXPECT_NE(result.problem.find(file.string()), std::string::npos) << result.problem;
        }
    }
}

TEST(CacheFile, AWriteReplacesTheOldFileWholeAndLeavesNoTemporary) {
    fixture::TempFolder folder;
    const auto file = folder / "x.cache";
    ASSERT_EQ(WriteCacheFile(file, "TEST", 1, std::vector<std::uint8_t>(1000, 7)), "");
    // Shorter than the first payload, so any of the 1000 old bytes left behind would spoil the
    // read.
    ASSERT_EQ(WriteCacheFile(file, "TEST", 2, std::vector<std::uint8_t>{3}), "");
    std::vector<std::uint8_t> read;
    EXPECT_EQ(ReadCacheFile(file, "TEST", 2, read).status, CacheStatus::Hit);
    EXPECT_EQ(read, std::vector<std::uint8_t>{3});
    // The cache file is the single entry expected; a leftover temporary would make the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    // A folder where the file goes cannot be written over: said, not thrown.
    std::filesystem::create_directory(folder / "taken");
    EXPECT_NE(WriteCacheFile(folder / "taken", "TEST", 1, read), "");
}

// An absolute first argument wins and gets "teller" appended. A relative or null one falls back to
// ".cache/teller" under the home folder, and without a home there is no folder at all.
TEST(CacheFile, TheFolderFollowsTheXdgRules) {
    const struct {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/x/cache", "/home/p", std::filesystem::path("/x/cache/teller")},
        {"relative/cache", "/home/p", std::filesystem::path("/home/p/.cache/teller")},
        {"", "/home/p", std::filesystem::path("/home/p/.cache/teller")},
        {nullptr, "/home/p", std::filesystem::path("/home/p/.cache/teller")},
        {nullptr, nullptr, std::nullopt},
        {"relative", "", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultCacheFolder(c.xdg, c.home), c.expected)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

}  // namespace
}  // namespace teller
