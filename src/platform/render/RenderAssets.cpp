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

namespace teller {

namespace {

std::vector<std::uint8_t> ReadBytes(const AssetSource& source) {
    std::ifstream in(source.file(), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open the file");
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

void RegisterRenderAssets(AssetLibrary& assets) {
    // A picture's header is checked at its load; its decoding, most of a scene's read, is left to
    // the library's threads (or its first use, whichever comes first).
    assets.Register<Texture>([](const AssetSource& source) {
        std::shared_ptr<Texture> texture = DecodeImageLater(ReadBytes(source));
        texture->SetDecodeSoon(source.Defer([texture] { texture->Decode(); }));
        return texture;
    });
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
    assets.Register<Font>([](const AssetSource& source) {
        return std::make_shared<Font>(ReadBytes(source), 48.0f, source.displayFile());
    });
}

}  // namespace teller
