#pragma once
// Overrides: a tuning value set on every instance and template of a component type in a scene,
// as a play script's `set Type.field = value` does (and a replay of it, the same way).

#include <string>

#include "platform/play/PlayScript.h"
#include "platform/scene/Inspector.h"

namespace teller {

class Scene;

InspectValue ToInspectValue(const PlayValue& value);

// Writes `value` at `path` ("Type.field...") of every component of that type in the scene's
// objects and templates; returns how many it wrote. Throws InspectError for a bad field or value.
int ApplyOverride(Scene& scene, const std::string& path, const PlayValue& value);

}  // namespace teller
