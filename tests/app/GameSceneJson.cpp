// The game's scenes read as the game reads them, for the tests that check what its data shows.

#include "app/AssetKinds.h"
#include "core/SceneJson.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneWriter.h"
#include "platform/world/SceneReader.h"

namespace teller::fixture {

// Loads a named scene through the asset library and returns it as JSON, with its templates' full
// trees added under "templateTrees", keyed by name. Asset kinds are registered before the scene is
// read. The scene owns the templates; the raw pointers are gathered first because writing each
// tree takes the complete list. Templates sharing a name would overwrite one another.
json ReadGameScene(const std::filesystem::path& assets, const std::string& name) {
    const AssetRoot root = AssetRoot::At(assets);
    AssetLibrary library(root);
    RegisterAssetKinds(library, root);
    PreparedScene prepared = ReadScene(library, name);
    Scene scene(prepared.name);
    for (auto& r : prepared.roots)
        scene.Insert(std::move(r));
    for (auto& t : prepared.templates)
        scene.AddTemplate(std::move(t));
    json out = WriteSceneJson(scene, prepared.installers);
    std::vector<GameObject*> templates;
    for (const auto& t : scene.templates())
        templates.push_back(t.get());
    json trees = json::object();
    for (GameObject* t : templates)
        trees[t->name()] = WriteTemplateJson(*t, templates);
    out["templateTrees"] = std::move(trees);
    return out;
}

}  // namespace teller::fixture
