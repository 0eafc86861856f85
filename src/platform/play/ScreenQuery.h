#pragma once
// What a play script or a bot sees of the running game: values by path, and whether an element
// is on screen and ready for a finger.
//
//   ReadPlayPath(engine, scenes, "IDCheckStage.Client.IsIDCorrect")  // throws InspectError
//   IsReadyForTap(*button)   // shown, and its panel listens to it

#include <string>

#include "platform/play/PlayScript.h"

namespace teller {

class Engine;
class GameObject;
class SceneManager;

// `scene` (the active scene's name), `timeScale` (the global time scale), or a type (or object
// path) then reflected fields. A path that names a type or object alone reads as the object's path.
// Throws InspectError when nothing answers to it.
PlayValue ReadPlayPath(const Engine& engine, const SceneManager& scenes, const std::string& path);
// The text a path reads: a string, a number's digits, or the elements of a list joined (a PIN
// kept as digits). Throws InspectError when the path reads something else.
std::string ReadPlayText(const Engine& engine, const SceneManager& scenes, const std::string& path);
// The object a path names (a button, a panel), or null.
GameObject* ObjectAtPlayPath(const Engine& engine, const SceneManager& scenes,
                             const std::string& path);

// Shown to the player: active and not scaled away, up to the canvas; a 3D object with a
// collider (something to tap in the scene) while it is active.
bool IsShown(const GameObject& object);
// A button is ready for a tap once it is shown and the game listens to it: panels start
// listening when they have fully grown, as a player waits for them to.
bool IsReadyForTap(const GameObject& object);

}  // namespace teller
