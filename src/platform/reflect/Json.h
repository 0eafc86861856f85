#pragma once
// Reading authored JSON: files and text parsed with errors that name the file, line and column.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace teller {

// Arrays and objects may nest this deep in authored data; deeper is refused before parsing, so
// that no reader (nor the parser) recurses without bound on what a file holds.
inline constexpr int kMaxJsonDepth = 100;

// Parses `text`; a syntax error is a DataError "file:line:column: malformed JSON: ...", and so is
// nesting deeper than kMaxJsonDepth.
nlohmann::json ParseJson(std::string_view text, const std::string& displayFile);
// Reads a whole file; a missing or unreadable file is a DataError naming `displayFile`.
// Data files are read whole; a bigger one is refused before it is read.
inline constexpr std::uintmax_t kMaxDataFileBytes = 16u << 20;
std::string ReadTextFile(const std::filesystem::path& file, const std::string& displayFile);

// A short description of a JSON value's kind for messages: "a number", "a string", ...
std::string JsonKindName(const nlohmann::json& value);
// The value written compactly, cut to a readable length, for messages. Writing stops at the cut,
// so a huge or deep value costs no more than a small one.
std::string JsonSnippet(const nlohmann::json& value);

}  // namespace teller
