#pragma once
// What a play script or a bot sees of the running game: values by path, and whether an element
// is on screen and ready for a finger.
//
//   ReadPlayPath(engine, scenes, "IDCheckStage.Client.IsIDCorrect")  // throws InspectError
//   IsReadyForTap(*button)   // shown, and its panel listens to it

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/play/PlayScript.h"
#include "platform/scene/Inspector.h"

namespace teller {

class Engine;
class GameObject;
class Scene;
class SceneManager;

// What the paths' first names were found to be, kept while the active scene,
// its structure (Scene::structureVersion) and the containers' instances stay as they were: a
// bot or a script asking the same paths every frame finds them once. A rename is not seen.
class PlayPathCache {
public:
    // The root of a path's first name, or null when nothing answers to it.
    const InspectRoot* Root(const Engine& engine, const SceneManager& scenes,
                            std::string_view name);
    // The reference field a one-step path (`Panel.button`) names, or null when it names
    // something else. The field lives in its component, which outlives what is kept here; its
    // target is read live, so a reference set again is followed.
    const RefField* Reference(const Engine& engine, const SceneManager& scenes,
                              std::string_view path);

private:
    struct Stamp {
        const void* scene = nullptr;
        const void* container = nullptr;
        std::uint64_t structure = 0, instances = 0;
        bool operator==(const Stamp&) const = default;
    };
    void Check(const Engine& engine, const SceneManager& scenes);
    Stamp stamp_;
    std::map<std::string, std::optional<InspectRoot>, std::less<>> roots_;
    std::map<std::string, std::optional<RefField>, std::less<>> references_;
};

// `scene` (the active scene's name), `timeScale` (the global time scale), or a type (or object
// path) then reflected fields. A path that names a type or object alone reads as the object's path.
// Throws InspectError when nothing answers to it.
// With a cache, what it found before is used again (see PlayPathCache).
PlayValue ReadPlayPath(const Engine& engine, const SceneManager& scenes, const std::string& path,
                       PlayPathCache* cache = nullptr);
// The text a path reads: a string, a number's digits, or the elements of a list joined (a PIN
// kept as digits). Throws InspectError when the path reads something else.
std::string ReadPlayText(const Engine& engine, const SceneManager& scenes, const std::string& path,
                         PlayPathCache* cache = nullptr);
// The object a path names (a button, a panel), or null.
GameObject* ObjectAtPlayPath(const Engine& engine, const SceneManager& scenes,
                             std::string_view path, PlayPathCache* cache = nullptr);

// Shown to the player: active and not scaled away, up to the canvas; a 3D object with a
// collider (something to tap in the scene) while it is active.
bool IsShown(const GameObject& object);
// A button is ready for a tap once it is shown and the game listens to it: panels start
// listening when they have fully grown, as a player waits for them to.
bool IsReadyForTap(const GameObject& object);

}  // namespace teller
