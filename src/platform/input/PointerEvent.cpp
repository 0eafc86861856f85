/*
 * Turns typed characters into key names and compares such names, with case and the Enter alias
 * folded only during comparison, so a stored name keeps its own spelling.
 */
#include "platform/input/PointerEvent.h"

#include <algorithm>
#include <cctype>

#include "platform/base/Utf8.h"

namespace teller {

namespace {

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts keep UTF-8 bytes above 127 from reaching std::tolower as negative
               // values, which would be undefined.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The result may view the argument's own characters, so it must not outlive them.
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
            return {EncodeUtf8(c)};
    }
}

bool KeyEvent::Same(std::string_view a, std::string_view b) {
    return EqualIgnoringCase(Canonical(a), Canonical(b));
}

}  // namespace teller
