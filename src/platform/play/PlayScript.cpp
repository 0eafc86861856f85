/*
 * Turns the text of a play script into PlayCommand values and supplies the literal and comparison
 * rules for their values. LoadPlayScript reads a bounded regular file and hands its text to
 * ParsePlayScript, which takes one line at a time, strips the comment and splits off the verb. The
 * branch for that verb then takes its words from the front of the same remainder, so the order of
 * its calls is the grammar, and whatever remains is an error. Bad text leaves as PlayScriptError
 * with a line number, an unreadable file as PlayScriptLoadError.
 */
#include "platform/play/PlayScript.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/base/Utf8.h"
#include "platform/input/PointerEvent.h"

namespace teller {

namespace {

// Carriage returns count as blank, so a script with Windows line ends parses the same: getline
// removes only the newline.
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits off the first word; quoted strings stay whole.
std::string NextWord(std::string& rest) {
    // Shortens the caller's string by the word it returns, so repeated calls walk along the line.
    // An empty result means that nothing was left.
    rest = Trim(rest);
    if (rest.empty())
        return {};
    std::size_t end = 0;
    if (rest[0] == '"') {
        end = 1;
        while (end < rest.size() && rest[end] != '"') {
            // An escaped quote does not end the word: "a\"b" is taken as one word.
            if (rest[end] == '\\')
                ++end;
            ++end;
        }
        if (end < rest.size())
            ++end;
    } else {
        end = rest.find_first_of(" \t");
        if (end == std::string::npos)
            end = rest.size();
    }
    // The quotes stay on the word, so a caller can still tell the text "true" from the bare
    // literal true.
    std::string word = rest.substr(0, end);
    rest = rest.substr(end);
    return word;
}

// Accepts the text only if stod used all of it and the result is finite: 12abc, inf, nan and 1e999
// are all refused. `out` may have been changed even when this returns false.
bool ParseNumber(const std::string& text, double& out) {
    if (text.empty())
        return false;
    std::size_t used = 0;
    try {
        out = std::stod(text, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == text.size() && std::isfinite(out);
}

std::optional<CompareOp> ParseOp(const std::string& w) {
    if (w == "==")
        return CompareOp::Equal;
    if (w == "!=")
        return CompareOp::NotEqual;
    if (w == "<")
        return CompareOp::Less;
    if (w == ">")
        return CompareOp::Greater;
    if (w == "<=")
        return CompareOp::LessEqual;
    if (w == ">=")
        return CompareOp::GreaterEqual;
    return std::nullopt;
}

// A bool is deliberately no number here, so Compare never treats true as 1.
std::optional<double> AsNumber(const PlayValue& v) {
    if (auto* i = std::get_if<long long>(&v.value))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v.value))
        return *d;
    return std::nullopt;
}

// Strips a trailing comment that is not inside quotes.
std::string StripComment(const std::string& line) {
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        // Tracks whether the scan is inside quotes: in `type "a#b" # note` the first # is kept and
        // the line is cut at the second.
        if (line[i] == '"' && (i == 0 || line[i - 1] != '\\'))
            quoted = !quoted;
        if (line[i] == '#' && !quoted)
            return line.substr(0, i);
    }
    return line;
}

// The key a `key` command names: one character (quoted or not), or a key's name.
std::string KeyName(const std::string& word, int line) {
    std::string t = word;
    // The length test leaves a lone quote mark alone, since its front and back are the same
    // character; it then names the quote key.
    if (t.size() >= 2 && t.front() == '"' && t.back() == '"')
        t = t.substr(1, t.size() - 2);
    if (t.empty())
        throw PlayScriptError(line, "key needs a character or a key name");
    // Names are tried before single characters, and the result has the listed spelling, not the
    // one in the script.
    for (const char* name : {"Enter", "Return", "Backspace", "Space", "Escape"})
        if (KeyEvent::Same(t, name))
            return name;
    const std::u32string decoded = DecodeUtf8(t);
    // Counts decoded characters, not bytes, so an accented letter passes as one while `ab` fails.
    // U+FFFD is the replacement character for bytes that do not decode, so it is refused as well.
    if (decoded.size() != 1 || decoded[0] == U'\uFFFD')
        throw PlayScriptError(line,
                              "key takes one character or a key name (Enter, Backspace, "
                              "Space, Escape), got " +
                                  word);
    return KeyEvent::FromCharacter(decoded[0]).key;
}

// A path is names joined by dots, none of them empty: "Wallet." or "Wallet..Money" is a typo
// that would otherwise read the root or nothing.
void CheckPath(const std::string& path, const std::string& verb, int line) {
    // Looks at one name per turn, from `start` to the next dot. For "Wallet." the second turn
    // starts at 7, finds no dot and has its end at 7 too, so the name at the end is empty. For
    // "Wallet..Money" the second turn finds a dot at 7, so the name before a dot is empty.
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = path.find('.', start);
        const std::size_t end = dot == std::string::npos ? path.size() : dot;
        if (end == start)
            throw PlayScriptError(
                line, verb + ": \"" + path + "\" is not a path (an empty name " +
                          (dot == std::string::npos ? "at its end" : "before a dot") + ")");
        if (dot == std::string::npos)
            return;
        start = dot + 1;
    }
}

}  // namespace

std::string PlayValue::ToString() const {
    // Needs an overload for each type the variant holds. The default fmt form of a double is the
    // shortest text that reads back as the same number, where std::to_string would print a fixed
    // six decimals.
    struct Visitor {
        std::string operator()(std::monostate) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(long long i) const { return std::to_string(i); }
        std::string operator()(double d) const { return fmt::format("{}", d); }
        std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    };
    return std::visit(Visitor{}, value);
}

// Tries the keywords, then quoted text, then an integer, then a float. The type found matters
// later, because Compare matches non-numbers by type as well as by content.
PlayValue ParsePlayValue(const std::string& raw) {
    const std::string text = Trim(raw);
    if (text == "null")
        return PlayValue::Null();
    if (text == "true")
        return {true};
    if (text == "false")
        return {false};
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        std::string out;
        for (std::size_t i = 1; i + 1 < text.size(); ++i) {
            // The character after a backslash is taken as it is, so \" gives a quote and \n gives
            // the letter n, not a new line. The bound keeps the closing quote from being taken as
            // an escaped character.
            if (text[i] == '\\' && i + 2 < text.size())
                ++i;
            out += text[i];
        }
        return {out};
    }
    // Integers come first so that large counts stay exact: 12 becomes a long long, while 12.0 and
    // 1.2e1 become doubles. An integer too big for long long makes stoll throw; that is swallowed
    // and the text falls through to the float parse.
    if (text.find_first_of(".eE") == std::string::npos) {
        try {
            std::size_t used = 0;
            const long long i = std::stoll(text, &used);
            if (used == text.size())
                return {i};
        } catch (const std::exception&) {
        }
    }
    double d = 0;
    if (ParseNumber(text, d))
        return {d};
    throw std::invalid_argument("not a value: " + text +
                                " (use a number, true, false, null or \"text\")");
}

std::optional<bool> Compare(const PlayValue& actual, CompareOp op, const PlayValue& expected) {
    const auto a = AsNumber(actual);
    const auto e = AsNumber(expected);
    if (a && e) {
        switch (op) {
            case CompareOp::Equal:
                // The tolerance is a millionth of the expected value, but at least 1e-6: against
                // 1000 it is 0.001, so 1000.0005 counts as equal. The exact test comes first
                // because two equal infinities differ by NaN, which would fail the second test.
                // NotEqual must stay the exact negation of this.
                return *a == *e || std::abs(*a - *e) <= 1e-6 * std::max(1.0, std::abs(*e));
            case CompareOp::NotEqual:
                return !(*a == *e || std::abs(*a - *e) <= 1e-6 * std::max(1.0, std::abs(*e)));
            case CompareOp::Less:
                // The ordering operators use no tolerance: 1.0000001 <= 1 is false although ==
                // holds for the pair.
                return *a < *e;
            case CompareOp::Greater:
                return *a > *e;
            case CompareOp::LessEqual:
                return *a <= *e;
            case CompareOp::GreaterEqual:
                return *a >= *e;
        }
    }
    // Reached when at least one side is not a number. Variants are equal only if they hold the
    // same type and the same content, so true == 1 is false and null equals only null.
    if (op == CompareOp::Equal)
        return actual == expected;
    if (op == CompareOp::NotEqual)
        return !(actual == expected);
    return std::nullopt;
}

const char* ToString(CompareOp op) {
    switch (op) {
        case CompareOp::Equal:
            return "==";
        case CompareOp::NotEqual:
            return "!=";
        case CompareOp::Less:
            return "<";
        case CompareOp::Greater:
            return ">";
        case CompareOp::LessEqual:
            return "<=";
        case CompareOp::GreaterEqual:
            return ">=";
    }
    return "?";
}

std::vector<PlayCommand> ParsePlayScript(const std::string& text) {
    std::vector<PlayCommand> commands;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    while (std::getline(in, raw)) {
        // Counted before blank and comment lines are skipped, so that errors name the line as an
        // editor shows it.
        ++lineNo;
        std::string rest = Trim(StripComment(raw));
        if (rest.empty())
            continue;
        PlayCommand c;
        c.line = lineNo;
        const std::string verb = NextWord(rest);
        // These helpers share `rest` by reference, and each call removes what it returns. Calling
        // them in another order changes the syntax a command accepts.
        auto need = [&](const char* what) {
            std::string w = NextWord(rest);
            if (w.empty())
                throw PlayScriptError(lineNo, verb + ": missing " + what);
            return w;
        };
        auto seconds = [&](const std::string& w) {
            double s = 0;
            // Zero is allowed, and so is the upper bound itself; only negative, non-numeric and
            // longer times are refused.
            if (!ParseNumber(w, s) || s < 0)
                throw PlayScriptError(lineNo, verb + ": not a number of seconds: " + w);
            if (s > kMaxPlaySeconds)
                throw PlayScriptError(lineNo, fmt::format("{}: {} s is longer than the {} s a "
                                                          "script may wait",
                                                          verb, w, kMaxPlaySeconds));
            return s;
        };
        auto path = [&](const char* what) {
            std::string p = need(what);
            CheckPath(p, verb, lineNo);
            return p;
        };
        auto value = [&](const std::string& w) {
            try {
                // ParsePlayValue does not know the line, so its error is rethrown here with the
                // number added.
                return ParsePlayValue(w);
            } catch (const std::invalid_argument& e) {
                throw PlayScriptError(lineNo, e.what());
            }
        };
        if (verb == "set") {
            c.kind = PlayCommand::Kind::Set;
            c.path = path("path");
            // The equals sign has to be a word of its own: `set A.B=3` takes `A.B=3` as the path
            // and then fails here.
            if (NextWord(rest) != "=")
                throw PlayScriptError(lineNo, "set: expected '=' after the path");
            // Takes all the remaining text as one literal, so `set A = 1 2` is reported as a bad
            // value. `rest` is cleared because `value` does not consume it, and the check after
            // the branches would otherwise complain.
            c.value = value(Trim(rest));
            rest.clear();
        } else if (verb == "tap") {
            c.kind = PlayCommand::Kind::Tap;
            c.path = path("path");
        } else if (verb == "wait") {
            c.kind = PlayCommand::Kind::Wait;
            c.seconds = seconds(need("seconds"));
        } else if (verb == "until" || verb == "expect") {
            c.kind = verb == "until" ? PlayCommand::Kind::Until : PlayCommand::Kind::Expect;
            c.path = path("path");
            const std::string op = need("operator");
            const auto parsed = ParseOp(op);
            if (!parsed)
                throw PlayScriptError(lineNo, verb + ": unknown operator " + op);
            c.op = *parsed;
            c.value = value(need("value"));
            // The limit for an `until` without `within`. An `expect` takes no `within`, so one
            // written there ends up as unexpected text.
            c.seconds = 60;
            if (verb == "until") {
                const std::string within = NextWord(rest);
                if (!within.empty()) {
                    if (within != "within")
                        throw PlayScriptError(lineNo, "until: expected 'within', got " + within);
                    c.seconds = seconds(need("seconds"));
                }
            }
        } else if (verb == "print") {
            c.kind = PlayCommand::Kind::Print;
            c.path = path("path");
        } else if (verb == "joystick") {
            c.kind = PlayCommand::Kind::Joystick;
            double h = 0, v = 0;
            // Both words are read before either is parsed, so a lacking second one is reported as
            // missing. Each axis is bounded on its own, so 1 1 is accepted.
            const std::string hw = need("horizontal"), vw = need("vertical");
            if (!ParseNumber(hw, h) || !ParseNumber(vw, v) || std::abs(h) > 1 || std::abs(v) > 1)
                throw PlayScriptError(lineNo, "joystick: deflections must be numbers from -1 to 1");
            c.horizontal = static_cast<float>(h);
            c.vertical = static_cast<float>(v);
            c.seconds = seconds(need("seconds"));
        } else if (verb == "key") {
            c.kind = PlayCommand::Kind::Key;
            // A # has to be written as "#" and a space as " ", since a bare # starts a comment and
            // a bare space is trimmed away.
            c.path = KeyName(need("character"), lineNo);
        } else if (verb == "type") {
            c.kind = PlayCommand::Kind::Type;
            const std::string what = need("text or path");
            // The opening quote decides between literal text and a path. `need` never returns an
            // empty word, so front() is valid.
            if (what.front() == '"') {
                c.value = value(what);
            } else {
                c.path = what;
            }
        } else if (verb == "drag" || verb == "press") {
            c.kind = verb == "drag" ? PlayCommand::Kind::Drag : PlayCommand::Kind::Press;
            // The order of these pointers is the order of the numbers in the script. A press fills
            // just the first two and leaves the second point at 0, 0.
            float* point[4] = {&c.x1, &c.y1, &c.x2, &c.y2};
            for (int i = 0; i < (verb == "drag" ? 4 : 2); ++i) {
                double v = 0;
                const std::string w = need("canvas coordinate");
                if (!ParseNumber(w, v))
                    throw PlayScriptError(lineNo, verb + ": not a canvas coordinate: " + w);
                *point[i] = static_cast<float>(v);
            }
            if (verb == "drag")
                c.seconds = seconds(need("seconds"));
        } else if (verb == "release") {
            c.kind = PlayCommand::Kind::Release;
        } else if (verb == "screenshot") {
            c.kind = PlayCommand::Kind::Screenshot;
            c.path = need("file");
        } else {
            throw PlayScriptError(lineNo, "unknown command: " + verb);
        }
        // Catches surplus words for all commands in one place: `release now` fails with
        // "unexpected text: now".
        if (!Trim(rest).empty())
            throw PlayScriptError(lineNo, verb + ": unexpected text: " + Trim(rest));
        commands.push_back(std::move(c));
    }
    return commands;
}

std::vector<PlayCommand> LoadPlayScript(const std::string& file) {
    // Always throws, which is why the code after a call to it can rely on the check having passed.
    const auto fail = [&](const std::string& why) {
        throw PlayScriptLoadError("cannot read play script " + file + (why.empty() ? "" : ": ") +
                                  why);
    };
    // Not blocking: a FIFO would otherwise wait for a writer for ever.
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        fail(errno == ENOENT ? "no such file" : std::strerror(errno));
    // Closes the descriptor on each way out, including the throws from `fail` and from the parser.
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat info {};
    // Asks about the open descriptor, not the path, so the type and size checked belong to the
    // very file that is read, even if the path is replaced meanwhile.
    if (fstat(fd, &info) != 0)
        fail(std::strerror(errno));
    if (S_ISDIR(info.st_mode))
        fail("it is a folder");
    // A device or a pipe has no end to read to (/dev/zero, /dev/urandom, a FIFO).
    if (!S_ISREG(info.st_mode))
        fail("it is not a regular file");
    // Checked before the buffer is allocated, so the size of the file cannot force a large
    // allocation. A file of exactly 1048576 bytes still passes.
    if (info.st_size > static_cast<off_t>(kMaxPlayScriptBytes))
        fail(fmt::format("it is larger than {} bytes", kMaxPlayScriptBytes));
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        // One read may return fewer bytes than asked for, so the loop goes on from `got`. An
        // interrupted call is repeated, and a return of 0 means the file shrank after its size was
        // taken.
        const ssize_t n = read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(std::strerror(errno));
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the zero bytes left in the buffer when the file ended early.
    text.resize(got);
    return ParsePlayScript(text);
}

}  // namespace teller
