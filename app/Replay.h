#pragma once
// Recording and replaying a run (--record FILE, --replay FILE).
//
// A recording starts from what the run depends on; MakeRecordingHeader gathers it. A replay
// runs in a fresh save folder filled with the recording's save data, so the player's own save
// is never touched, with the recording's seed and game time per frame.

#include <filesystem>
#include <iosfwd>
#include <optional>

#include "platform/app/Options.h"
#include "platform/play/Recording.h"

namespace teller {

class KeyValueStore;
struct AssetRoot;
struct Screen;

// The version that recordings carry.
const char* BuildVersion();

// A hash of every file's path and bytes under the asset folder.
std::string HashAssetTree(const std::filesystem::path& dir);

RecordingHeader MakeRecordingHeader(const Options& options, std::uint64_t seed,
                                    const AssetRoot& assets, const Screen& screen,
                                    const KeyValueStore& store);

// The options a replay runs with: the recording's seed, a new save folder with its save data,
// a fixed step. Throws RecordingError or StoreError.
Options ReplayOptions(const Options& options, const Recording& recording);

}  // namespace teller
