#pragma once
// Material: how a surface looks: a colour, an optional texture, opacity, lit or unlit.
//
// Materials are shared assets; changing one changes every renderer that uses it
// (MeshRenderer::UniqueMaterial gives a renderer its own copy). Authored as a JSON object of
// the Reflect fields, in the same value forms as scene files:
//
//     { "color": "#F2C14E", "texture": "textures/card.png", "opacity": 1, "lit": true }
//
// Fields: color, emission, texture (a path under the asset root, or "builtin:white"...), opacity
// (0..1), lit, doubleSided, transparent (blend even at full opacity, for textures with alpha),
// distanceField (the texture's alpha is a signed distance field, as font atlases are).
// Unknown fields are errors.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/base/Color.h"
#include "platform/reflect/Asset.h"
#include "platform/reflect/Fields.h"
#include "platform/render/Texture.h"

namespace teller {

struct Material {
    static constexpr std::string_view kAssetKind = "material";

    Color color = Color::White();
    // Light of its own, added after lighting (a glow or a flash); black for none.
    Color emission = Color::Black();
    Asset<Texture> texture;
    float opacity = 1;
    bool lit = true;
    bool doubleSided = false;
    bool transparent = false;
    bool distanceField = false;

    void Reflect(Fields& f);

    // Drawn after the opaque objects, blended, back to front.
    bool blended() const { return transparent || distanceField || opacity < 1 || color.a < 1; }
};

// Finds a texture named in a material; `path` is as written in the data.
using TextureResolver = std::function<Asset<Texture>(const std::string& path)>;

// Builds a material from its JSON. `file` names the source in messages; textures resolve
// through `textures`, or, when it is empty, load from a path relative to `file`'s folder.
// Throws a DataError "<file>: <field>: <what is wrong>".
std::shared_ptr<Material> LoadMaterial(const nlohmann::json& json, std::string_view file,
                                       const TextureResolver& textures = {});
// Reads and parses a material file.
std::shared_ptr<Material> LoadMaterialFile(const std::string& path,
                                           const TextureResolver& textures = {});

// A reloaded material file gives its holders the new values.
inline void ReplaceAsset(Material& old, const Material& fresh) {
    old = fresh;
}

}  // namespace teller
