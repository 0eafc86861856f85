#include "platform/render/RenderAssets.h"

#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/reflect/DataError.h"
#include "platform/render/Font.h"
#include "platform/render/GlyphShapes.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLoader.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/ui/Sprite.h"

namespace teller {

namespace {

std::vector<std::uint8_t> ReadBytes(const AssetSource& source) {
    std::ifstream in(source.file(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the file");
    return {std::istreambuf_iterator<char>(in), {}};
}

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
                throw DataError({file, {}, key}, key == "texture" || key == "uvRect"
                                                     ? "expected a path, or four numbers"
                                                     : "unknown field");
            }
        }
        if (sprite->texture.empty())
            throw DataError({file, {}, "texture"}, "missing");
    }
    // Read the picture now, on the loading thread; the renderer finds it in the library.
    source.library.Load<Texture>(sprite->texture);
    return sprite;
}

}  // namespace

void RegisterRenderAssets(AssetLibrary& assets) {
    assets.Register<Texture>(
        [](const AssetSource& source) { return DecodeImage(ReadBytes(source)); });
    assets.RegisterJson<Material>([](const nlohmann::json& json, const AssetSource& source) {
        AssetLibrary& library = source.library;
        return LoadMaterial(json, source.displayFile(), [&library](const std::string& path) {
            if (path.starts_with("builtin:"))
                return Asset<Texture>::Of(LoadTextureOrBuiltin(path), path);
            return library.Load<Texture>(path);
        });
    });
    // One read of the glyph face for all the glyph meshes of a library, when the first one loads.
    struct SharedFace {
        std::mutex mutex;
        std::unique_ptr<GlyphShapes> shapes;
    };
    auto face = std::make_shared<SharedFace>();
    const GlyphFace glyphs = [face]() -> const GlyphShapes& {
        std::lock_guard lock(face->mutex);
        if (!face->shapes)
            face->shapes = LoadGlyphShapes(Renderer::kBoldFontFile);
        return *face->shapes;
    };
    assets.RegisterJson<Mesh>([glyphs](const nlohmann::json& json, const AssetSource& source) {
        return LoadMesh(json, source.displayFile(), glyphs);
    });
    assets.Register<Sprite>(&LoadSprite);
    assets.Register<Font>([](const AssetSource& source) {
        return std::make_shared<Font>(ReadBytes(source), 48.0f, source.displayFile());
    });
}

}  // namespace teller
