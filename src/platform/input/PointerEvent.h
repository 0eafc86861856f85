#pragma once
// PointerEvent and KeyEvent: what the device backends and scripted pointers report.
//
// Positions are screen pixels with the origin at the bottom-left corner and y up (as in
// world/Camera.h); a backend converts its own coordinates before it pushes. Every pointer has an
// id that stays the same from its Down to its Up: the mouse is kMousePointerId (it acts as one
// finger, so a backend reports it only while its button is held), touch fingers use ids from
// kFirstTouchPointerId, and scripted pointers draw theirs from kFirstScriptedPointerId so that
// neither can steal the other's gesture.

#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace teller {

// Cancel: the pointer is gone without a proper release (the system took the touch away); it ends
// the gesture like Up, but never clicks.
enum class PointerPhase { Down, Move, Up, Cancel };

inline constexpr int kMousePointerId = 0;
inline constexpr int kFirstTouchPointerId = 1;
inline constexpr int kFirstScriptedPointerId = 1000;

struct PointerEvent {
    int pointerId = kMousePointerId;
    PointerPhase phase = PointerPhase::Down;
    Vec2 position{0};  // screen pixels, origin bottom-left, y up
};

// A key press from a physical keyboard, by key name: letters and digits as themselves ("A", "7"),
// others by name ("Backspace", "Return", "Space", "Escape"). Matching ignores case, and "Enter"
// is the same key as "Return".
struct KeyEvent {
    std::string key;

    // For backends that report typed characters: '\n' and '\r' are "Return", '\b' "Backspace",
    // U+001B "Escape", ' ' "Space"; any other character is itself, in UTF-8.
    static KeyEvent FromCharacter(char32_t c);
    // Whether two key names name the same key.
    static bool Same(std::string_view a, std::string_view b);
};

}  // namespace teller
