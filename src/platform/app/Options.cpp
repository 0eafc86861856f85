/*
 * Turns the argument list into an Options value and refuses combinations that contradict each
 * other. Two tables drive the parsing, one for switches and one for options with a value; each
 * entry pairs a name with a function that writes to Options. ParseOptions finds the entry, obtains
 * the value if one is due and calls the function, which may itself throw on malformed text. Rules
 * between options are checked only after the loop, so the order of the arguments does not affect
 * them.
 */
#include "platform/app/Options.h"

#include <charconv>
#include <functional>
#include <set>

namespace teller {

namespace {
// from_chars skips no spaces and takes no "+", and the test of end makes it use up the whole text,
// so "", " 5" and "12x" are all refused, as is a number too large for T. A minus sign is read only
// for signed types: "-1" fails as a seed in the parse itself, and as an antialias count by the
// comparison with min. The message says "above 0" for any positive min, which fits the 1 that
// callers pass.
template <class T>
T ParseNumber(const std::string& flag, const std::string& text, T min) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min)
        throw OptionsError(flag + " needs a whole number" + (min > 0 ? " above 0" : "") +
                           ", got \"" + text + "\"");
    return value;
}

// "WxH", each a whole number above 0.
void ParseWindowSize(const std::string& flag, const std::string& text, int& width, int& height) {
    // Splits at the first "x", so "1080x1920" gives 1080 and 1920, while "1x2x3" leaves "2x3" for
    // the height, which ParseNumber refuses.
    const std::size_t x = text.find('x');
    if (x == std::string::npos)
        throw OptionsError(flag + " needs a size WIDTHxHEIGHT, got \"" + text + "\"");
    width = ParseNumber<int>(flag, text.substr(0, x), 1);
    height = ParseNumber<int>(flag, text.substr(x + 1), 1);
}

// Matches the exact lower-case words; "Info" is refused.
LogLevel ParseLogLevel(const std::string& flag, const std::string& text) {
    if (text == "error")
        return LogLevel::Error;
    if (text == "warning")
        return LogLevel::Warning;
    if (text == "info")
        return LogLevel::Info;
    if (text == "debug")
        return LogLevel::Debug;
    throw OptionsError(flag + " needs error, warning, info or debug, got \"" + text + "\"");
}

struct Switch {
    const char* name;
    std::function<void(Options&)> set;
};
// The function receives the flag as well as the value so that a parse error can name the option.
struct Valued {
    const char* name;
    std::function<void(Options&, const std::string& flag, const std::string& value)> set;
};

// Built once, on the first call, and then shared. A name must appear in only one of the two
// tables: ParseOptions would treat one found in both as a switch and refuse its value.
const std::vector<Switch>& Switches() {
    static const std::vector<Switch> table{
        {"--headless", [](Options& o) { o.headless = true; }},
        {"--help", [](Options& o) { o.help = true; }},
        {"--version", [](Options& o) { o.version = true; }},
        {"--check", [](Options& o) { o.check = true; }},
        {"--fps", [](Options& o) { o.fps = true; }},
        {"--autoplay", [](Options& o) { o.autoplay = true; }},
        {"--inspect", [](Options& o) { o.inspect = true; }},
        {"--mute", [](Options& o) { o.mute = true; }},
        {"--watch", [](Options& o) { o.watch = true; }},
        {"--real-time", [](Options& o) { o.realTime = true; }},
    };
    return table;
}

const std::vector<Valued>& ValuedOptions() {
    static const std::vector<Valued> table{
        {"--seed",
         [](Options& o, auto& f, auto& v) { o.seed = ParseNumber<std::uint64_t>(f, v, 0); }},
        {"--data-dir", [](Options& o, auto&, auto& v) { o.dataDir = v; }},
        {"--assets", [](Options& o, auto&, auto& v) { o.assets = v; }},
        {"--frames",
         [](Options& o, auto& f, auto& v) { o.frames = ParseNumber<long long>(f, v, 1); }},
        {"--play", [](Options& o, auto&, auto& v) { o.play = v; }},
        {"--screenshot", [](Options& o, auto&, auto& v) { o.screenshot = v; }},
        {"--antialias",
         [](Options& o, auto& f, auto& v) { o.antialias = ParseNumber<int>(f, v, 0); }},
        {"--window", [](Options& o, auto& f,
                        auto& v) { ParseWindowSize(f, v, o.windowWidth, o.windowHeight); }},
        {"--log-level", [](Options& o, auto& f, auto& v) { o.logLevel = ParseLogLevel(f, v); }},
        {"--scene", [](Options& o, auto&, auto& v) { o.scene = v; }},
        {"--record", [](Options& o, auto&, auto& v) { o.record = v; }},
        {"--replay", [](Options& o, auto&, auto& v) { o.replay = v; }},
        {"--levels",
         [](Options& o, auto& f, auto& v) {
             // levels has a default of 10, so its value alone cannot show whether the option was
             // given; levelsGiven records that for the check against --autoplay.
             o.levels = ParseNumber<int>(f, v, 1);
             o.levelsGiven = true;
         }},
    };
    return table;
}
}  // namespace

// Written by hand, apart from the tables, so a new option needs a line here too. The defaults
// quoted, such as 4 samples, 10 levels and the info log level, repeat the initial values in
// Options and must change with them.
const char* Usage() {
    return "usage: teller [options]   (--name value or --name=value)\n"
           "  --headless        run without a window, 1/60 s of game time per frame as fast\n"
           "                    as it goes (a window runs at the display's rate)\n"
           "  --seed N          seed the game's random source\n"
           "  --data-dir DIR    keep save data in DIR (default $XDG_DATA_HOME/teller)\n"
           "  --assets DIR      read scenes and templates from DIR\n"
           "  --check           load and validate every scene, template, animation, level list\n"
           "                    and asset (of --assets DIR too), one line per problem; plays\n"
           "                    nothing, exits 1 on any problem\n"
           "  --frames N        stop after N frames\n"
           "  --play FILE       play the commands of a play script, then stop\n"
           "  --real-time       with --play in a window: game time follows the clock, as for\n"
           "                    a player (by default a play steps 1/60 s a frame)\n"
           "  --screenshot FILE write a PNG of the window's last frame (the Nth with --frames N);\n"
           "                    needs a window\n"
           "  --antialias N     smooth edges with N samples per pixel (default 4; 0: off)\n"
           "  --window WxH      open the window W x H (default: the largest phone shape\n"
           "                    that fits the display, up to 1080x1920)\n"
           "  --log-level L     error, warning, info (default) or debug\n"
           "  --scene NAME      start in the scene NAME instead of the boot scene (the level\n"
           "                    shell's demo: ShellStart resumes the stored level;\n"
           "                    ShellLevel1 to ShellLevel3 play one level)\n"
           "  --fps             show the frame-rate display over every scene\n"
           "  --mute            play without sound this run (the stored sound setting stays)\n"
           "  --autoplay        let the bot play (through the same taps and drags as a\n"
           "                    player) and print a summary; in a window it hands over at\n"
           "                    the first touch\n"
           "  --levels N        with --autoplay: stop once N levels have ended (default 10)\n"
           "  --watch           apply edits of files under the assets folder while playing\n"
           "  --inspect         open the inspector over the game (F1 toggles it in a window)\n"
           "  --record FILE     write every input of the run to FILE, to replay it exactly\n"
           "  --replay FILE     play a recording back frame for frame, then print the\n"
           "                    state it reached (exit 1 when it differs from the recording)\n"
           "  --version         show the version\n"
           "  --help            show this text\n";
}

// Expects the arguments without the program name, since the first element is parsed as an option
// like the rest.
Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        // Only the first "=" separates, so "--data-dir=a=b" gives the value "a=b". Text without
        // the leading "--" is not split.
        if (const auto eq = flag.find('='); flag.starts_with("--") && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        // Rewritten before the lookup and the duplicate test, so "-h --help" counts as the same
        // option given twice.
        if (flag == "-h")
            flag = "--help";
        const Switch* sw = nullptr;
        for (const Switch& s : Switches())
            if (flag == s.name)
                sw = &s;
        const Valued* valued = nullptr;
        for (const Valued& v : ValuedOptions())
            if (flag == v.name)
                valued = &v;
        if (!sw && !valued)
            throw OptionsError("unknown option " + flag);
        // A second value would silently win over the first; say so instead.
        if (!seen.insert(flag).second)
            throw OptionsError(flag + " is given twice");
        if (sw) {
            if (inlineValue)
                throw OptionsError(flag + " takes no value");
            sw->set(o);
            continue;
        }
        if (!inlineValue) {
            // The next argument is taken as it stands, even if it starts with dashes, and ++i
            // keeps the loop from reading it as an option. In "--frames 5 --mute", the 5 is used
            // up here and the loop goes on at --mute.
            if (i + 1 >= args.size())
                throw OptionsError(flag + " needs a value");
            inlineValue = args[++i];
        }
        valued->set(o, flag, *inlineValue);
    }
    if (o.levelsGiven && !o.autoplay)
        throw OptionsError("--levels needs --autoplay");
    if (o.autoplay && o.play)
        throw OptionsError("--autoplay and --play both drive the game; give one");
    if (o.check && (o.autoplay || o.play))
        throw OptionsError("--check plays nothing; give it without --autoplay or --play");
    if (o.replay && (o.play || o.autoplay || o.record))
        throw OptionsError(
            "--replay drives the game from its file; give no --play, --autoplay "
            "or --record with it");
    // Tests whether a seed was given, not its value, so "--seed 0" is refused as well.
    if (o.replay && o.seed)
        throw OptionsError("--replay takes its seed from the recording; give no --seed");
    // Comes before the two checks below, which can then take a play script for granted. As
    // --replay with --play was refused above, --real-time never passes together with --replay
    // either.
    if (o.realTime && !o.play)
        throw OptionsError("--real-time needs --play");
    if (o.realTime && o.headless)
        throw OptionsError("--real-time needs a window; a headless run steps 1/60 s a frame");
    if (o.realTime && o.record)
        throw OptionsError("--real-time and --record: a recording steps 1/60 s a frame");
    return o;
}

// A play script alone gives 1/60, and with realTime 0. The record and replay tests do not look at
// realTime, so they fix the step whatever its value.
float WindowFrameStep(const Options& o) {
    if ((o.play && !o.realTime) || o.record || o.replay)
        return 1.0f / 60.0f;
    return 0;
}

}  // namespace teller
