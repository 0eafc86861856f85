#pragma once
// UTF-8 encoding of one character, for the 16-bit characters of authored data and scripts, and
// decoding of text into characters.

#include <cstdint>
#include <string>
#include <string_view>

namespace teller {

inline std::string EncodeUtf8(char32_t c) {
    std::string out;
    const auto code = static_cast<std::uint32_t>(c);
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

// The characters of UTF-8 text; a malformed byte decodes as U+FFFD and decoding goes on after it.
std::u32string DecodeUtf8(std::string_view utf8);

}  // namespace teller
