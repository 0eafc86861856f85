/*
 * Stores one payload per file between a header (kind, format, key, payload size) and a trailing
 * checksum, and reads it back only if all of them agree. The reader takes the fields in the order
 * the writer puts them, so the two must change together. File problems come back as a status or
 * text for the caller to act on. Writing finishes a temporary file first and then renames it over
 * the target.
 */
#include "platform/base/CacheFile.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace teller {

namespace {

// Bumped when the header's layout changes; each kind versions its own payload through its key.
constexpr std::uint32_t kFormat = 1;
// Kind, format, key and payload size; the 8-byte checksum after the payload is not counted.
constexpr std::size_t kHeaderBytes = 4 + 4 + 8 + 8;

}  // namespace

CacheHash& CacheHash::Add(std::span<const std::uint8_t> bytes) {
    for (const std::uint8_t b : bytes) {
        // The order of these two steps decides every key and checksum, so changing it would
        // invalidate the files already written.
        value_ ^= b;
        value_ *= 1099511628211ull;
    }
    return *this;
}

CacheHash& CacheHash::Add(std::string_view text) {
    // The length goes in first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" hash different bytes.
    Add(static_cast<std::uint64_t>(text.size()));
    return Add(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

CacheRead ReadCacheFile(const std::filesystem::path& file, std::string_view kind, std::uint64_t key,
                        std::vector<std::uint8_t>& payload) {
    // Cleared up front, so any result but Hit leaves the payload empty.
    payload.clear();
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status))
        return {CacheStatus::Missing, {}};
    if (!std::filesystem::is_regular_file(status))
        return {CacheStatus::Unreadable, file.string() + ": not a regular file"};
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {CacheStatus::Unreadable,
                file.string() + ": cannot be read (" + std::strerror(errno) + ")"};
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad())
        return {CacheStatus::Unreadable, file.string() + ": cannot be read"};

    CacheReader reader(bytes);
    const auto magic = reader.Take(4);
    std::uint32_t format = 0;
    std::uint64_t fileKey = 0, size = 0;
    reader.Get(format);
    reader.Get(fileKey);
    reader.Get(size);
    // A short file fails the first test, and the size test keeps std::equal from reading past the
    // end of kind.
    if (!reader.ok() || kind.size() != 4 || !std::equal(magic.begin(), magic.end(), kind.begin()))
        return {CacheStatus::Corrupt, file.string() + ": not a cache file of its kind"};
    // Tested before length and checksum, so a file made from other inputs is Stale even when it is
    // also damaged.
    if (format != kFormat || fileKey != key)
        return {CacheStatus::Stale, {}};
    // The first test keeps the subtraction from wrapping below zero. A 100-byte payload needs a
    // file of exactly 24 + 100 + 8 = 132 bytes.
    if (bytes.size() < kHeaderBytes + 8 || size != bytes.size() - kHeaderBytes - 8)
        return {CacheStatus::Corrupt, file.string() + ": cut short or too long"};
    const auto body = reader.Take(size);
    std::uint64_t checksum = 0;
    reader.Get(checksum);
    if (!reader.ok() || CacheHash().Add(body).value() != checksum)
        return {CacheStatus::Corrupt, file.string() + ": its checksum differs"};
    payload.assign(body.begin(), body.end());
    return {CacheStatus::Hit, {}};
}

std::string WriteCacheFile(const std::filesystem::path& file, std::string_view kind,
                           std::uint64_t key, std::span<const std::uint8_t> payload) {
    if (kind.size() != 4)
        return "a cache kind has four characters";
    std::error_code ec;
    // An error is not reported here: if the folder is still absent, opening the temporary fails
    // and the stream check below returns the problem.
    std::filesystem::create_directories(file.parent_path(), ec);
    CacheWriter header;
    header.Put(std::span(reinterpret_cast<const std::uint8_t*>(kind.data()), 4));
    header.Put(kFormat);
    header.Put(key);
    header.Put(static_cast<std::uint64_t>(payload.size()));
    const std::uint64_t checksum = CacheHash().Add(payload).value();

    // Unique per process and file, so that two writers never share a temporary.
    std::filesystem::path temporary = file;
    // Kept beside the target, as a rename replaces a file in one step only within one filesystem.
    temporary += ".tmp" + std::to_string(::getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.bytes.data()),
                  static_cast<std::streamsize>(header.bytes.size()));
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        out.write(reinterpret_cast<const char*>(&checksum), sizeof checksum);
        // Closed before the check because closing flushes the last buffered bytes, and that write
        // can fail too.
        out.close();
        if (!out) {
            std::filesystem::remove(temporary, ec);
            return file.string() + ": cannot be written";
        }
    }
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return file.string() + ": cannot be written (" + ec.message() + ")";
    }
    return {};
}

std::optional<std::filesystem::path> DefaultCacheFolder(const char* xdgCacheHome,
                                                        const char* home) {
    // An unset, empty or relative value falls through to home: "cache" with "/home/a" gives
    // "/home/a/.cache/teller".
    if (xdgCacheHome && *xdgCacheHome && std::filesystem::path(xdgCacheHome).is_absolute())
        return std::filesystem::path(xdgCacheHome) / "teller";
    if (home && *home)
        return std::filesystem::path(home) / ".cache" / "teller";
    return std::nullopt;
}

}  // namespace teller
