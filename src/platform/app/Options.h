#pragma once
// Options: the command line of the game binary.
//
// Every option is `--name`, and one that takes a value is `--name value` or `--name=value`.
// An unknown option, a missing or malformed value, a value given to a switch and an option
// given twice are all refused with an OptionsError naming the option (the binary prints it on
// one line and exits with code 2).

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/base/Log.h"

namespace teller {

struct Options {
    bool headless = false;
    bool help = false;
    bool version = false;
    std::optional<std::uint64_t> seed;
    std::optional<std::string> dataDir;
    std::optional<std::string> assets;
    std::optional<long long> frames;  // stop after this many frames
    std::optional<std::string> play;  // play-script file
    // With --play in a window: game time follows the clock, as in a player's window, instead of
    // 1/60 s a frame (what a player waits for, not what plays alike on any machine).
    bool realTime = false;
    std::optional<std::string> screenshot;  // PNG of the last frame; needs a window
    int antialias = 4;                      // multisamples per pixel; 0: off
    // Window size in window units; 0 x 0: the largest phone shape that fits the display.
    int windowWidth = 0;
    int windowHeight = 0;
    // Not a flag: benchmarks run a window's frames back to back, without vsync or pacing.
    bool unpaced = false;
    LogLevel logLevel = LogLevel::Info;  // lines below this level are dropped

    // Loads and validates every piece of content, plays nothing.
    bool check = false;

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
// Game time a window steps each frame: 1/60 s for a play (unless --real-time), a recording and
// a replay, so that they run alike on a slow machine and a fast one; 0 for the clock's time.
float WindowFrameStep(const Options& options);
const char* Usage();

}  // namespace teller
