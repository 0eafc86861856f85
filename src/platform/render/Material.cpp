#include "platform/render/Material.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace teller {

namespace {

[[noreturn]] void Fail(std::string_view file, std::string_view field, std::string_view what) {
    throw std::runtime_error(std::string(file) + ": " + std::string(field) + ": " +
                             std::string(what));
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

Color ParseColor(const nlohmann::json& value) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            throw std::invalid_argument("expected \"#RRGGBB\" or \"#RRGGBBAA\", got \"" + s + "\"");
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 1, c = 0; i < s.size(); i += 2, ++c) {
            const int hi = HexDigit(s[i]);
            const int lo = HexDigit(s[i + 1]);
            if (hi < 0 || lo < 0)
                throw std::invalid_argument("\"" + s + "\" is not a hex colour");
            channels[c] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
        float channels[4] = {1, 1, 1, 1};
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (!value[i].is_number())
                throw std::invalid_argument("colour channels must be numbers");
            channels[i] = value[i].get<float>();
            if (channels[i] < 0 || channels[i] > 1)
                throw std::invalid_argument("colour channels lie in 0..1");
        }
        return {channels[0], channels[1], channels[2], channels[3]};
    }
    throw std::invalid_argument("expected [r, g, b], [r, g, b, a] or \"#RRGGBB\"");
}

std::shared_ptr<Material> LoadMaterial(const nlohmann::json& json, std::string_view file,
                                       const TextureResolver& textures) {
    if (!json.is_object())
        Fail(file, "(top)", "a material is a JSON object");
    auto material = std::make_shared<Material>();
    auto readBool = [&](const std::string& key, const nlohmann::json& v) {
        if (!v.is_boolean())
            Fail(file, key, "expected true or false");
        return v.get<bool>();
    };
    for (const auto& [key, value] : json.items()) {
        if (key == "color") {
            try {
                material->color = ParseColor(value);
            } catch (const std::invalid_argument& e) {
                Fail(file, key, e.what());
            }
        } else if (key == "texture") {
            if (!value.is_string() || value.get<std::string>().empty())
                Fail(file, key, "expected the path of a texture");
            const std::string path = value.get<std::string>();
            try {
                if (textures) {
                    material->texture = textures(path);
                } else {
                    std::string full = path;
                    if (!path.starts_with("builtin:"))
                        full = (std::filesystem::path(file).parent_path() / path).string();
                    material->texture = Asset<Texture>::Of(LoadTextureOrBuiltin(full), path);
                }
            } catch (const std::exception& e) {
                Fail(file, key, e.what());
            }
            if (!material->texture)
                Fail(file, key, "no texture \"" + path + "\"");
        } else if (key == "opacity") {
            if (!value.is_number())
                Fail(file, key, "expected a number from 0 to 1");
            material->opacity = value.get<float>();
            if (material->opacity < 0 || material->opacity > 1)
                Fail(file, key, "expected a number from 0 to 1");
        } else if (key == "lit") {
            material->lit = readBool(key, value);
        } else if (key == "doubleSided") {
            material->doubleSided = readBool(key, value);
        } else if (key == "transparent") {
            material->transparent = readBool(key, value);
        } else if (key == "distanceField") {
            material->distanceField = readBool(key, value);
        } else {
            Fail(file, key, "unknown field");
        }
    }
    return material;
}

std::shared_ptr<Material> LoadMaterialFile(const std::string& path,
                                           const TextureResolver& textures) {
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(path + ": cannot open the file");
    nlohmann::json json;
    try {
        json = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw std::runtime_error(path + ": " + e.what());
    }
    return LoadMaterial(json, path, textures);
}

}  // namespace teller
