#pragma once
// Options: the command line of the game binary.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace teller {

struct Options {
    bool headless = false;
    bool help = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> assets;
    std::optional<long long> frames;        // stop after this many frames
    std::optional<std::string> play;        // play-script file
    std::optional<std::string> screenshot;  // PNG of the last frame; needs a window
    int antialias = 4;                      // multisamples per pixel; 0: off

    // Level shell: start in this scene instead of the boot scene; show the frame-rate overlay.
    std::optional<std::string> scene;
    bool fps = false;
    bool mute = false;  // no sound this run

    // The bot: plays until `levels` levels have ended, then prints a summary.
    bool autoplay = false;
    int levels = 10;
    bool levelsGiven = false;

    // Apply edits of the asset files to the running game.
    bool watch = false;
    // Open the developer inspector at start (F1 toggles it in any window).
    bool inspect = false;

    // Record every input of the run to FILE; replay such a file frame for frame.
    std::optional<std::string> record;
    std::optional<std::string> replay;
};

class OptionsError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Throws OptionsError with a message that names the flag.
Options ParseOptions(const std::vector<std::string>& args);
const char* Usage();

}  // namespace teller
