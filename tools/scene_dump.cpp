// scene_dump: reads scenes the way the game does and prints what was built, every object,
// component and reflected field with references as paths, as one JSON document per scene.
//
//     scene_dump ASSETS_DIR SCENE...
//
// Two trees that dump the same load the same game: scripts/scene-templates checks its rewrite of
// a scene with it.

#include "app/AssetKinds.h"

#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimatorController.h"
#include "platform/audio/Audio.h"
#include "platform/reflect/DataError.h"
#include "platform/render/RenderAssets.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/SceneWriter.h"
#include "platform/world/SceneReader.h"
#include "shell/ShellAssets.h"

int main(int argc, char** argv) {
    using namespace teller;
    if (argc < 3) {
        std::cerr << "usage: scene_dump ASSETS_DIR SCENE...\n";
        return 2;
    }
    const AssetRoot root = AssetRoot::At(argv[1]);
    AssetLibrary assets(root);
    RegisterAssetKinds(assets, root);
    try {
        for (int i = 2; i < argc; ++i) {
            PreparedScene prepared = ReadScene(assets, argv[i]);
            Scene scene(prepared.name);
            for (auto& r : prepared.roots)
                scene.Insert(std::move(r));
            for (auto& t : prepared.templates)
                scene.AddTemplate(std::move(t));
            nlohmann::json out = WriteSceneJson(scene, prepared.installers);
            std::vector<GameObject*> templates;
            for (const auto& t : scene.templates())
                templates.push_back(t.get());
            nlohmann::json copies = nlohmann::json::object();
            for (GameObject* t : templates)
                copies[t->name()] = WriteTemplateJson(*t, templates);
            out["templateTrees"] = std::move(copies);
            std::cout << out.dump(1) << "\n";
        }
    } catch (const DataError& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
