#pragma once
// Recording: a run's inputs, frame by frame, and check-points of its state, for exact replays.
//
// The file is JSON lines. The first line is the header: what the run depends on besides its
// input (the build's version, the seed, a hash of the asset tree, the screen size, the game
// time per frame, the save data it started from and the tuning overrides of a play script).
// Then, in frame order, one line per input event ({"f": frame, "p": [id, phase, x, y]} for a
// pointer, {"f": frame, "k": "Return"} for a key, {"f": frame, "w": "focus lost"} for a window
// event) and one line per check-point ({"f": frame, "c": hash, "o": {path: hash, ...}}: the
// whole scene's hash and the objects whose hash changed since the previous check-point). The
// last line ends the run ({"f": frame, "end": hash, "money": M, "levels": L}); a run that
// crashed has none, and replays up to its last line.
//
//     RecordingWriter writer(file, header);   // throws RecordingError
//     writer.Pointer(frame, event); writer.CheckPoint(frame, hash, changed); writer.End(...);
//     Recording r = ReadRecording(file);      // throws RecordingError naming file and line

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/PointerEvent.h"
#include "platform/play/StateHash.h"

namespace teller {

class RecordingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct RecordingHeader {
    std::string version;
    std::uint64_t seed = 0;
    std::string assetsHash;
    int screenWidth = 1080;
    int screenHeight = 1920;
    float frameTime = 1.0f / 60.0f;
    std::map<std::string, int> saveData;
    std::vector<std::pair<std::string, std::string>> overrides;  // path, value as written
};

struct RecordedInput {
    std::int64_t frame = 0;
    enum class Kind { Pointer, Key, Window } kind = Kind::Pointer;
    PointerEvent pointer;
    std::string text;  // key name or window event
};

struct RecordedCheckPoint {
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
    std::vector<std::pair<std::string, std::uint64_t>> changed;
};

struct RecordedEnd {
    std::int64_t frame = 0;
    std::uint64_t hash = 0;
    long long money = 0;
    long long levels = 0;
};

struct Recording {
    RecordingHeader header;
    std::vector<RecordedInput> inputs;
    std::vector<RecordedCheckPoint> checkPoints;
    std::optional<RecordedEnd> end;
    std::int64_t lastFrame = 0;
};

// Larger files are refused before they are read.
inline constexpr std::uintmax_t kMaxRecordingBytes = 512ull << 20;

Recording ReadRecording(const std::filesystem::path& file);

class RecordingWriter {
public:
    RecordingWriter(const std::filesystem::path& file, const RecordingHeader& header);
    void Input(const RecordedInput& input);
    // Flushes, so a crash keeps everything up to the last check-point.
    void CheckPoint(const RecordedCheckPoint& point);
    void End(const RecordedEnd& end);

private:
    void Line(const std::string& line);
    std::filesystem::path file_;
    std::ofstream out_;
};

}  // namespace teller
