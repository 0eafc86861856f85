#include "platform/input/PointerEvent.h"

#include <algorithm>
#include <cctype>

namespace teller {

namespace {

std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Canonical(std::string_view key) {
    return EqualIgnoringCase(key, "Enter") ? std::string_view("Return") : key;
}

}  // namespace

KeyEvent KeyEvent::FromCharacter(char32_t c) {
    switch (c) {
        case U'\n':
        case U'\r':
            return {"Return"};
        case U'\b':
            return {"Backspace"};
        case 0x1B:
            return {"Escape"};
        case U' ':
            return {"Space"};
        default:
            return {Utf8(c)};
    }
}

bool KeyEvent::Same(std::string_view a, std::string_view b) {
    return EqualIgnoringCase(Canonical(a), Canonical(b));
}

}  // namespace teller
