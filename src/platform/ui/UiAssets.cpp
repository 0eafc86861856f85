/*
 * Builds a Sprite for the asset library from either an image path or a JSON description.
 * RegisterUiAssets hands LoadSprite to the library as the loader for that type; LoadSprite fills a
 * new Sprite from the source it is given, then asks the same library for the picture the sprite
 * names. Faults in the JSON leave as a DataError carrying the file and, where there is one, the
 * field.
 */
#include "platform/ui/UiAssets.h"

#include <memory>
#include <string>

#include "platform/reflect/DataError.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/ui/Sprite.h"

namespace teller {

namespace {

std::shared_ptr<Sprite> LoadSprite(const AssetSource& source) {
    auto sprite = std::make_shared<Sprite>();
    if (!source.path.ends_with(".json")) {
        sprite->texture = source.path;
    } else {
        const nlohmann::json json = source.ReadJson();
        const std::string file = source.displayFile();
        if (!json.is_object())
            throw DataError({file, {}, {}}, "a sprite is a JSON object");
        for (const auto& [key, value] : json.items()) {
            if (key == "texture" && value.is_string()) {
                sprite->texture = value.get<std::string>();
            } else if (key == "uvRect" && value.is_array() && value.size() == 4) {
                for (int i = 0; i < 4; ++i) {
                    if (!value[i].is_number())
                        throw DataError({file, {}, key}, "expected four numbers");
                    sprite->uvRect[i] = value[i].get<float>();
                }
            } else {
                // Reached by an unknown key and also by a known key of the wrong shape, such as a
                // uvRect of three numbers.
                throw DataError({file, {}, key}, key == "texture" || key == "uvRect"
                                                     ? "expected a path, or four numbers"
                                                     : "unknown field");
            }
        }
        // The loop passes an object with no texture key, so this refuses it before a picture is
        // requested.
        if (sprite->texture.empty())
            throw DataError({file, {}, "texture"}, "missing");
    }
    // Read the picture now, on the loading thread; the renderer finds it in the library.
    source.library.Load<Texture>(sprite->texture);
    return sprite;
}

}  // namespace

void RegisterUiAssets(AssetLibrary& assets) {
    assets.Register<Sprite>(&LoadSprite);
}

}  // namespace teller
