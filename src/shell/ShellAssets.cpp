/*
 * Teaches the asset library to build a scene list: its fields are read first, then checked against
 * the library's root.
 */
#include "shell/ShellAssets.h"

#include <memory>

#include "platform/reflect/DataError.h"
#include "platform/scene/AssetLibrary.h"
#include "shell/LevelLoader.h"

namespace teller {

void RegisterShellAssets(AssetLibrary& assets) {
    assets.Register<LevelLoader>([](const AssetSource& source) {
        auto list = std::make_shared<LevelLoader>();
        AssetLibrary::ReadReflectedAsset(source, [&](Fields& f) { list->Reflect(f); });
        const FieldErrors errors = list->Check(source.library.root());
        // Only the first error is reported, with its file and field; throwing keeps a faulty list
        // from being returned.
        if (!errors.empty())
            throw DataError({source.displayFile(), {}, errors.entries().front().field},
                            errors.entries().front().what);
        return list;
    });
}

}  // namespace teller
