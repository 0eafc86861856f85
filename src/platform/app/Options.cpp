#include "platform/app/Options.h"

#include <charconv>

namespace teller {

namespace {
template <class T>
T ParseNumber(const std::string& flag, const std::string& text, T min) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < min)
        throw OptionsError(flag + " needs a whole number" + (min > 0 ? " above 0" : "") +
                           ", got \"" + text + "\"");
    return value;
}
}  // namespace

const char* Usage() {
    return "usage: teller [options]\n"
           "  --headless        run without a window, 1/60 s of game time per frame as fast\n"
           "                    as it goes (a window runs at the display's rate)\n"
           "  --seed N          seed the game's random source\n"
           "  --data-dir DIR    keep save data in DIR (default $XDG_DATA_HOME/teller)\n"
           "  --assets DIR      read scenes and templates from DIR\n"
           "  --frames N        stop after N frames\n"
           "  --play FILE       play the commands of a play script, then stop\n"
           "  --screenshot FILE write a PNG of the window's last frame (the Nth with --frames N);\n"
           "                    needs a window\n"
           "  --antialias N     smooth edges with N samples per pixel (default 4; 0: off)\n"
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
           "  --help            show this text\n";
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& flag = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw OptionsError(flag + " needs a value");
            return args[++i];
        };
        if (flag == "--headless")
            o.headless = true;
        else if (flag == "--help" || flag == "-h")
            o.help = true;
        else if (flag == "--seed")
            o.seed = ParseNumber<std::uint64_t>(flag, value(), 0);
        else if (flag == "--data-dir")
            o.dataDir = value();
        else if (flag == "--assets")
            o.assets = value();
        else if (flag == "--frames")
            o.frames = ParseNumber<long long>(flag, value(), 1);
        else if (flag == "--play")
            o.play = value();
        else if (flag == "--screenshot")
            o.screenshot = value();
        else if (flag == "--antialias")
            o.antialias = ParseNumber<int>(flag, value(), 0);
        // Level shell
        else if (flag == "--scene")
            o.scene = value();
        else if (flag == "--fps")
            o.fps = true;
        else if (flag == "--mute")
            o.mute = true;
        // The bot.
        else if (flag == "--watch")
            o.watch = true;
        else if (flag == "--inspect")
            o.inspect = true;
        else if (flag == "--record")
            o.record = value();
        else if (flag == "--replay")
            o.replay = value();
        else if (flag == "--autoplay")
            o.autoplay = true;
        else if (flag == "--levels") {
            o.levels = ParseNumber<int>(flag, value(), 1);
            o.levelsGiven = true;
        } else
            throw OptionsError("unknown option " + flag);
    }
    if (o.levelsGiven && !o.autoplay)
        throw OptionsError("--levels needs --autoplay");
    if (o.autoplay && o.play)
        throw OptionsError("--autoplay and --play both drive the game; give one");
    if (o.replay && (o.play || o.autoplay || o.record))
        throw OptionsError(
            "--replay drives the game from its file; give no --play, --autoplay "
            "or --record with it");
    if (o.replay && o.seed)
        throw OptionsError("--replay takes its seed from the recording; give no --seed");
    return o;
}

}  // namespace teller
