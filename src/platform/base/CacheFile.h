#pragma once
// CacheFile: derived data kept between runs (baked glyphs, navigation meshes), never trusted
// blindly.
//
// A cache file holds one payload under a key that the writer computes from everything the
// payload was made from (the font file's bytes and the bake's sizes; the navigation geometry and
// its settings). Reading checks the file's kind, format, key, length and checksum; any mismatch
// is Stale or Corrupt, and the caller makes the data again and writes it over the bad file.
//
//     CacheHash key;
//     key.Add(fontBytes).Add(bakeSize);
//     std::vector<std::uint8_t> payload;
//     if (ReadCacheFile(file, "GLYF", key.value(), payload).status != CacheStatus::Hit)
//         payload = Bake(), WriteCacheFile(file, "GLYF", key.value(), payload);
//
// Writes go to a temporary file renamed into place, so that a reader in another process (a
// second copy of the game, a test) sees the old file or the new one, never half of one.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace teller {

// FNV-1a, 64 bits: a key and a checksum, not a defence against forgery.
class CacheHash {
public:
    CacheHash& Add(std::span<const std::uint8_t> bytes);
    CacheHash& Add(std::string_view text);
    template <class T>
    requires std::is_arithmetic_v<T> CacheHash& Add(T value) {
        return Add(std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof value));
    }
    std::uint64_t value() const { return value_; }

private:
    std::uint64_t value_ = 14695981039346656037ull;
};

enum class CacheStatus {
    Hit,         // the payload is read
    Missing,     // no file
    Stale,       // made from other inputs (another key) or by another format
    Corrupt,     // not a cache file of this kind, cut short, or its checksum differs
    Unreadable,  // there, but it cannot be read (a folder, no permission)
};

struct CacheRead {
    CacheStatus status = CacheStatus::Missing;
    std::string problem;  // for Unreadable and Corrupt: what is wrong, naming the file
};

// `kind` is four characters naming what the file holds.
CacheRead ReadCacheFile(const std::filesystem::path& file, std::string_view kind, std::uint64_t key,
                        std::vector<std::uint8_t>& payload);
// Creates the folder when needed. Returns an empty string, or what went wrong.
std::string WriteCacheFile(const std::filesystem::path& file, std::string_view kind,
                           std::uint64_t key, std::span<const std::uint8_t> payload);

// The folder for the game's caches: $XDG_CACHE_HOME/teller, else $HOME/.cache/teller (a relative
// $XDG_CACHE_HOME is ignored, as the XDG rules ask); none when neither is set.
std::optional<std::filesystem::path> DefaultCacheFolder(const char* xdgCacheHome, const char* home);

// Little-endian fields of a payload, written and read back.
class CacheWriter {
public:
    template <class T>
    requires std::is_arithmetic_v<T>
    void Put(T value) {
        Put(std::span(reinterpret_cast<const std::uint8_t*>(&value), sizeof value));
    }
    void Put(std::span<const std::uint8_t> data) {
        const std::size_t at = bytes.size();
        bytes.resize(at + data.size());
        if (!data.empty())
            std::memcpy(bytes.data() + at, data.data(), data.size());
    }
    std::vector<std::uint8_t> bytes;
};

class CacheReader {
public:
    explicit CacheReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    // False once a read went past the end; the value read is then 0.
    template <class T>
    requires std::is_arithmetic_v<T>
    bool Get(T& value) {
        value = T{};
        if (bytes_.size() - at_ < sizeof value)
            return ok_ = false;
        std::copy_n(bytes_.data() + at_, sizeof value, reinterpret_cast<std::uint8_t*>(&value));
        at_ += sizeof value;
        return ok_;
    }
    std::span<const std::uint8_t> Take(std::size_t count) {
        if (bytes_.size() - at_ < count) {
            ok_ = false;
            return {};
        }
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    bool ok() const { return ok_; }
    bool atEnd() const { return at_ == bytes_.size(); }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

}  // namespace teller
