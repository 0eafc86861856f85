#pragma once
// SceneWriter: writes objects back as the scene and template files that SceneReader reads, for
// debug dumps, tools and round-trip checks.
//
// References into the written trees are written as object paths (with the component type when
// the path alone would not say which component), references to template roots as
// {"template": name}. A reference that points anywhere else cannot be written: DataError.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Scene.h"

namespace teller {

// The scene's objects and the names of its templates (installers are not known to a Scene).
nlohmann::json WriteSceneJson(Scene& scene, const std::vector<std::string>& installers = {});
// One template file; `templates` are the others its references may name.
nlohmann::json WriteTemplateJson(GameObject& root, const std::vector<GameObject*>& templates = {});

}  // namespace teller
