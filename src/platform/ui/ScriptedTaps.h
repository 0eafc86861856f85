#pragma once
// Scripted taps on interface elements, for tests, play scripts and bots.
//
//     TapElement(input, *scene.FindObject("HUD/StartPanel/Play"));
//
// The tap goes through the same path as a finger: it lands on whatever is topmost at the
// element's centre, so a covered or hidden button is not clicked, just as for the player.

#include <optional>

#include "platform/base/Math.h"

namespace teller {

class GameObject;
class InputSystem;

// The element's centre on screen in pixels (origin bottom-left); empty without a RectTransform.
std::optional<Vec2> ScreenCenterOf(const GameObject& element);
// Taps the element's centre; false when it has no RectTransform.
bool TapElement(InputSystem& input, const GameObject& element);

}  // namespace teller
