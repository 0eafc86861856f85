#pragma once
// TempAssets: a throw-away asset tree for tests, shown as "assets" in messages.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TestPaths.h"
#include "platform/scene/AssetRoot.h"

namespace teller::datatest {

class TempAssets {
public:
    TempAssets() {
        std::random_device seed;
        dir_ = std::filesystem::temp_directory_path() /
               ("teller-assets-" + std::to_string(seed()) + std::to_string(seed()));
        std::filesystem::create_directories(dir_);
    }
    ~TempAssets() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    TempAssets(const TempAssets&) = delete;
    TempAssets& operator=(const TempAssets&) = delete;

    void Write(std::string_view relative, std::string_view text) const {
        const auto file = dir_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }
    // Copies a whole tree in (the test data's example assets).
    void CopyFrom(const std::filesystem::path& from) const {
        std::filesystem::copy(from, dir_,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    AssetRoot root() const { return {dir_, "assets"}; }

private:
    std::filesystem::path dir_;
};

inline std::filesystem::path ExampleAssets() {
    return std::filesystem::path(TELLER_TEST_DATA) / "assets";
}

// A tree the scene reader must refuse: what it shows, the files written over the test's tree and
// the message it must give (the whole message, or its start when it ends with "...").
struct BadCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string message;
};

// Where the bad cases' scene lives, as the reader is asked for it and as a message names it.
inline const std::string kScene = "scenes/Bad.scene.json";
inline const std::string kFile = "assets/scenes/Bad.scene.json";

}  // namespace teller::datatest
