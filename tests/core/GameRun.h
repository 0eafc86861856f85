#pragma once
// GameRun: runs the game binary headless on a play script and a throw-away data directory, and
// reads back what it left: its output, exit code and the analytics rows of its database.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "platform/services/AnalyticsRows.h"
#include "platform/store/Database.h"
#include "platform/store/StoreTestSupport.h"  // tests/platform/store

namespace teller::idchecktest {

using fixture::AnalyticsRow;
using fixture::ReadAnalyticsRows;

class GameRun {
public:
    // Plays `script`; with `assets`, reads the game's data from there instead.
    int Play(const std::string& script, const std::filesystem::path& assets = {}) {
        const auto file = folder.path() / "script.play";
        std::ofstream(file) << script;
        std::string command = std::string(TELLER_BINARY) + " --headless --data-dir " +
                              (folder.path() / "data").string() + " --play " + file.string();
        if (!assets.empty())
            command += " --assets " + assets.string();
        command += " 2>&1";
        output.clear();
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return -1;
        char buffer[4096];
        while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, n);
        const int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<AnalyticsRow> Analytics() const {
        return ReadAnalyticsRows(folder.path() / "data" / "teller.db");
    }

    fixture::TempFolder folder;
    std::string output;
};

// The game's own assets, where a test may copy them from.
inline std::filesystem::path GameAssets() {
    return std::filesystem::path(TELLER_TEST_DATA) / ".." / ".." / "assets";
}

}  // namespace teller::idchecktest
