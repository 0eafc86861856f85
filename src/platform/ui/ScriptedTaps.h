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

// The element's centre on screen in pixels (origin bottom-left). A scene object with a collider
// (a tappable 3D object) gives its position as the scene's first active camera shows it. Empty
// for anything else, or for an object behind the camera.
std::optional<Vec2> ScreenCenterOf(const GameObject& element);
// Taps the element's centre; false when it has none.
bool TapElement(InputSystem& input, const GameObject& element);

}  // namespace teller
