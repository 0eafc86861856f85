/*
 * Gathers what a run depends on into a recording header, and turns a recording back into options
 * for a replay. The save entries and seed that MakeRecordingHeader stores are the ones
 * ReplayOptions puts back, into a new temporary folder. The asset tree is reduced to one hash, so
 * a changed tree can be told from the recorded one.
 */
#include "app/Replay.h"

#include <stdlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/play/PlayScript.h"
#include "platform/play/StateHash.h"
#include "platform/runtime/Screen.h"
#include "platform/scene/AssetRoot.h"
#include "platform/store/DataDirectory.h"
#include "platform/store/KeyValueStore.h"

#ifndef TELLER_VERSION
#define TELLER_VERSION "dev"
#endif

namespace teller {

const char* BuildVersion() {
    return TELLER_VERSION;
}

std::string HashAssetTree(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), dir));
    // Directory iteration order is unspecified, so sorting keeps the hash the same for the same
    // tree.
    std::sort(files.begin(), files.end());
    std::uint64_t hash = HashBytes({});
    // Each step feeds the previous hash in, first the path and then the bytes, so renaming a file
    // changes the result even when its contents stay the same.
    for (const auto& file : files) {
        hash = HashBytes(file.generic_string(), hash);
        std::ifstream in(dir / file, std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        hash = HashBytes(bytes, hash);
    }
    return HashToHex(hash);
}

RecordingHeader MakeRecordingHeader(const Options& options, std::uint64_t seed,
                                    const AssetRoot& assets, const Screen& screen,
                                    const KeyValueStore& store) {
    RecordingHeader h;
    h.version = BuildVersion();
    h.seed = seed;
    h.assetsHash = HashAssetTree(assets.dir);
    h.screenWidth = screen.width;
    h.screenHeight = screen.height;
    h.frameTime = 1.0f / 60.0f;
    h.saveData = store.Entries();
    // Only the script's Set commands become overrides, in script order; other kinds are skipped.
    if (options.play)
        for (const PlayCommand& c : LoadPlayScript(*options.play))
            if (c.kind == PlayCommand::Kind::Set)
                h.overrides.emplace_back(c.path, c.value.ToString());
    return h;
}

Options ReplayOptions(const Options& options, const Recording& recording) {
    Options o = options;
    o.seed = recording.header.seed;
    std::string pattern =
        (std::filesystem::temp_directory_path() / "teller-replay-XXXXXX").string();
    // mkdtemp creates the folder and overwrites the X's in place, so pattern holds the real path
    // afterwards.
    if (!mkdtemp(pattern.data()))
        throw RecordingError("cannot make a save folder for the replay in " +
                             std::filesystem::temp_directory_path().string());
    o.dataDir = pattern;
    DataDirectory data = DataDirectory::Open(o.dataDir, DataDirectoryEnvironment::FromProcess());
    KeyValueStore store(data.databaseFile());
    for (const auto& [key, value] : recording.header.saveData)
        store.SetInt(key, value);
    return o;
}

}  // namespace teller
