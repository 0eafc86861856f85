#pragma once
// PlayScript: a plain-text list of commands that plays the game the way a person would.
//
// One command a line; `#` starts a comment. Paths name a component or service type, then fields
// by their reflected names (`Wallet.Money`, `IDCheckStage.Client.IsIDCorrect`), `scene` for
// the active scene's name, `timeScale` for the global time scale, or `time` for the game
// seconds since start (scaled, as every wait counts them). Commands:
//   set PATH = VALUE                      before the first frame, on every instance and template
//   tap PATH                              press and release on that button's on-screen centre,
//                                         or on a 3D object's collider where the camera shows it
//   wait SECONDS                          game time (up to an hour, as every time here)
//   until PATH OP VALUE [within SECONDS]  wait until it holds (default 60 s), and until what
//                                         PATH names exists
//   expect PATH OP VALUE                  check now
//   print PATH                            write `PATH = VALUE`
//   joystick H V SECONDS                  hold the on-screen joystick at that deflection
//   key CHAR | NAME                       tap the shown on-screen key of that character, or
//                                         of that name (`key Enter`, `key Backspace`)
//   type "TEXT" | PATH                    tap the on-screen key of each character in turn, one
//                                         a frame: of a quoted text, or of the text or list of
//                                         characters a path reads (`type PinCheck.pinCode`)
//   drag X1 Y1 X2 Y2 SECONDS              press at canvas point 1, move to point 2 over that
//                                         game time, release (canvas units, 1080 x 1920,
//                                         origin bottom left)
//   press X Y                             press a finger at a canvas point and keep it down
//   release                               lift the finger of the last press
//   screenshot FILE                       write a PNG of the window
// Values: integers, floats, true/false, "quoted strings", null. OP: == != < > <= >=.

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace teller {

// A value read from the game or written in a script.
struct PlayValue {
    std::variant<std::monostate, bool, long long, double, std::string> value;

    static PlayValue Null() { return {}; }
    bool isNull() const { return std::holds_alternative<std::monostate>(value); }
    std::string ToString() const;  // as a script would write it
    bool operator==(const PlayValue&) const = default;
};

// Parses a script literal: 12, -3.5, true, "text", null. Throws std::invalid_argument.
PlayValue ParsePlayValue(const std::string& text);

enum class CompareOp { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
// Compares numbers as numbers (ints and floats alike), strings and bools by equality only.
// Returns nullopt when the comparison makes no sense (a string with <).
std::optional<bool> Compare(const PlayValue& actual, CompareOp op, const PlayValue& expected);
const char* ToString(CompareOp op);

struct PlayCommand {
    enum class Kind {
        Set,
        Tap,
        Wait,
        Until,
        Expect,
        Print,
        Joystick,
        Key,
        Type,
        Drag,
        Press,
        Release,
        Screenshot
    };
    Kind kind{};
    int line = 0;
    std::string path;  // also the file of a screenshot, the key's name, type's path
    CompareOp op = CompareOp::Equal;
    PlayValue value;     // also type's quoted text
    double seconds = 0;  // wait, until's limit, joystick's hold, drag's move
    float horizontal = 0, vertical = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // drag's and press's canvas points
};

class PlayScriptError : public std::runtime_error {
public:
    PlayScriptError(int line, const std::string& what)
        : std::runtime_error("line " + std::to_string(line) + ": " + what), line(line) {}
    int line;
};

// A script file that cannot be read (missing, a folder, unreadable).
class PlayScriptLoadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The longest `wait`, `until ... within` or `joystick` hold: an hour of game time. Longer is a
// typo that would keep a headless run going for ever.
inline constexpr double kMaxPlaySeconds = 3600;

// Throws PlayScriptError naming the line of the first bad command.
std::vector<PlayCommand> ParsePlayScript(const std::string& text);
// A script is read only from a regular file of at most this size.
inline constexpr std::size_t kMaxPlayScriptBytes = 1 << 20;
// Throws PlayScriptLoadError (also for a device, a pipe or a file over the bound), or
// PlayScriptError for its text.
std::vector<PlayCommand> LoadPlayScript(const std::string& file);

}  // namespace teller
