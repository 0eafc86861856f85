/*
 * Reads authored JSON text and describes parsed values for messages, raising DataError that names
 * the file as the caller wants it displayed. ParseJson scans the raw text for nesting depth before
 * the parser sees it, and LineAndColumn turns the offset of either failure into a position.
 * ReadTextFile only fetches bytes and leaves parsing to its caller. JsonSnippet relies on a
 * recursive writer that gives up once it has enough text. The functions share no state.
 */
#include "platform/reflect/Json.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>

#include "platform/reflect/DataError.h"

namespace teller {

namespace {

// nlohmann reports the byte after which parsing failed (1-based); count lines up to there.
std::string LineAndColumn(std::string_view text, std::size_t byte) {
    // `byte` is 1-based, so byte - 1 characters come before the failure; the clamp covers an error
    // reported past the end of the text. For "{\n x" and byte 4, three characters are counted and
    // the result is 2:2. Columns count bytes, so a multi-byte UTF-8 character moves the column by
    // more than one.
    const std::size_t end = std::min(byte == 0 ? 0 : byte - 1, text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::to_string(line) + ":" + std::to_string(column);
}

// The byte at which nesting first goes past kMaxJsonDepth, outside strings; npos if it never does.
std::size_t TooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skipping the character after a backslash keeps an escaped quote from ending the
            // string, which would make brackets in the rest of it count as nesting.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The hundredth open bracket still passes; the 101st returns its index.
            if (++depth > kMaxJsonDepth)
                return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

constexpr std::size_t kSnippetLength = 60;

// Appends `value` compactly to `out`, stopping once `out` is longer than the snippet can show.
void AppendSnippet(const nlohmann::json& value, std::string& out) {
    // Each level writes a bracket before it recurses, so this check bounds the recursion as well
    // as the length. Returning early leaves brackets unclosed, which does no harm because
    // JsonSnippet then cuts the text.
    if (out.size() > kSnippetLength)
        return;
    if (value.is_array()) {
        out += '[';
        bool first = true;
        for (const auto& item : value) {
            if (out.size() > kSnippetLength)
                return;
            if (!first)
                out += ',';
            first = false;
            AppendSnippet(item, out);
        }
        out += ']';
    } else if (value.is_object()) {
        out += '{';
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (out.size() > kSnippetLength)
                return;
            if (!first)
                out += ',';
            first = false;
            // By default dump throws on invalid UTF-8; replacing the bad bytes lets the message be
            // built whatever the data holds.
            out += nlohmann::json(it.key()).dump(-1, ' ', false,
                                                 nlohmann::json::error_handler_t::replace);
            out += ':';
            AppendSnippet(it.value(), out);
        }
        out += '}';
    } else if (value.is_string() && value.get_ref<const std::string&>().size() > kSnippetLength) {
        // Only the start of a long string is shown.
        const std::string head = value.get_ref<const std::string&>().substr(0, kSnippetLength);
        // Sixty bytes plus the quotes exceed the limit, so JsonSnippet is certain to add its dots.
        // The cut may split a UTF-8 character, which the replace handler absorbs.
        out += nlohmann::json(head).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else {
        out += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

}  // namespace

nlohmann::json ParseJson(std::string_view text, const std::string& displayFile) {
    // TooDeepAt returns a 0-based index while LineAndColumn takes a 1-based byte, hence the + 1.
    if (const std::size_t at = TooDeepAt(text); at != std::string_view::npos)
        throw DataError(
            {displayFile + ":" + LineAndColumn(text, at + 1), {}, {}},
            "malformed JSON: nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    try {
        return nlohmann::json::parse(text.begin(), text.end());
    } catch (const nlohmann::json::parse_error& e) {
        // e.what() reads "[json.exception.parse_error.101] parse error at line 1, column 2: ...";
        // keep only the reason, since the position is written in front.
        std::string reason = e.what();
        if (const auto colon = reason.find(": "); colon != std::string::npos)
            reason = reason.substr(colon + 2);
        throw DataError({displayFile + ":" + LineAndColumn(text, e.byte), {}, {}},
                        "malformed JSON: " + reason);
    } catch (const nlohmann::json::exception& e) {
        // Other library errors, such as a number too large to represent, carry no byte offset, so
        // only the file is named.
        throw DataError({displayFile, {}, {}}, std::string("malformed JSON: ") + e.what());
    }
}

std::string ReadTextFile(const std::filesystem::path& file, const std::string& displayFile) {
    std::error_code ec;
    // The error_code overload does not throw, so a missing path, a directory and a failed lookup
    // all end in the same message.
    if (!std::filesystem::is_regular_file(file, ec))
        throw DataError({displayFile, {}, {}}, "file not found");
    const auto size = std::filesystem::file_size(file, ec);
    if (!ec && size > kMaxDataFileBytes)
        throw DataError({displayFile, {}, {}}, fmt::format("the file is larger than {} bytes ({})",
                                                           kMaxDataFileBytes, size));
    // Binary mode keeps the bytes as stored, so reported positions match the file.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw DataError({displayFile, {}, {}}, "cannot read the file");
    std::ostringstream out;
    // An empty file inserts nothing and yields an empty string, not an error here.
    out << in.rdbuf();
    return out.str();
}

std::string JsonKindName(const nlohmann::json& value) {
    switch (value.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "a boolean";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
            return "an integer";
        case nlohmann::json::value_t::number_float:
            return "a number";
        case nlohmann::json::value_t::string:
            return "a string";
        case nlohmann::json::value_t::array:
            return "an array";
        case nlohmann::json::value_t::object:
            return "an object";
        default:
            return "a value";
    }
}

std::string JsonSnippet(const nlohmann::json& value) {
    std::string text;
    AppendSnippet(value, text);
    // Text of exactly 60 bytes stays whole; 61 or more becomes 57 bytes plus three dots, 60 again.
    if (text.size() > kSnippetLength)
        text = text.substr(0, kSnippetLength - 3) + "...";
    return text;
}

}  // namespace teller
