/*
 * Builds a Material from JSON by running its Reflect fields through ReadFields with a
 * MaterialContext. The context turns texture paths into handles through a resolver and refuses
 * scene references and curve files, which reflected fields could otherwise ask for. Range checks
 * follow once the fields are read.
 */
#include "platform/render/Material.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/reflect/FieldJson.h"
#include "platform/reflect/Json.h"

namespace teller {

namespace {

// A material names textures and nothing else.
class MaterialContext final : public FieldReadContext {
public:
    explicit MaterialContext(const TextureResolver& textures) : textures_(textures) {}
    void ReadRef(const nlohmann::json&, const RefField&, const DataLocation& where) override {
        throw DataError(where, "a material cannot refer to scene objects");
    }
    void ReadAsset(const nlohmann::json& value, const AssetField& field,
                   const DataLocation& where) override {
        if (!value.is_string() || value.get_ref<const std::string&>().empty())
            throw DataError(where, "expected the path of a texture, found " + JsonSnippet(value));
        const auto& path = value.get_ref<const std::string&>();
        Asset<Texture> texture;
        // Failures of the resolver are rethrown at the material field that named the texture, so
        // the message points to the data to edit. DataError is caught first so that its
        // what_only() text is used.
        try {
            texture = textures_(path);
        } catch (const DataError& e) {
            throw DataError(where, e.what_only());
        } catch (const std::exception& e) {
            throw DataError(where, e.what());
        }
        if (!texture)
            throw DataError(where, "no texture \"" + path + "\"");
        field.handle->data = texture.data;
        field.handle->path = path;
    }
    nlohmann::json ReadCurveFile(const std::string&, const DataLocation& where) override {
        throw DataError(where, "a material has no curves");
    }

private:
    // Held by reference, so the resolver must outlive the context.
    const TextureResolver& textures_;
};

}  // namespace

void Material::Reflect(Fields& f) {
    f("color", color);
    f("emission", emission);
    f("texture", texture);
    f("opacity", opacity);
    f("lit", lit);
    f("doubleSided", doubleSided);
    f("transparent", transparent);
    f("distanceField", distanceField);
}

std::shared_ptr<Material> LoadMaterial(const nlohmann::json& json, std::string_view file,
                                       const TextureResolver& textures) {
    const std::string fileName(file);
    if (!json.is_object())
        throw DataError({fileName, {}, {}}, "a material is a JSON object");
    // For "mats/a.json", the path "card.png" loads "mats/card.png", while the handle keeps
    // "card.png" as written. Names starting with "builtin:" are not joined to the folder.
    const TextureResolver beside = [&](const std::string& path) {
        std::string full = path;
        if (!path.starts_with("builtin:"))
            full = (std::filesystem::path(fileName).parent_path() / path).string();
        return Asset<Texture>::Of(LoadTextureOrBuiltin(full), path);
    };
    // Both operands are const lvalues of one type, so this yields a reference to one of them and
    // no temporary that the context would outlive.
    MaterialContext context(textures ? textures : beside);
    auto material = std::make_shared<Material>();
    ReadFields(json, [&](Fields& f) { material->Reflect(f); }, context, {fileName, {}, {}});
    if (material->opacity < 0 || material->opacity > 1)
        throw DataError({fileName, {}, "opacity"}, "expected a number from 0 to 1");
    return material;
}

std::shared_ptr<Material> LoadMaterialFile(const std::string& path,
                                           const TextureResolver& textures) {
    return LoadMaterial(ParseJson(ReadTextFile(path, path), path), path, textures);
}

}  // namespace teller
