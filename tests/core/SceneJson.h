#pragma once
// Reading scenes and templates as JSON, for tests that check what a player would see from the
// data alone (where a view points, how big a card is) without running it. A scene is read as the
// game reads it, placed templates and all, and written out in the files' own form.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Math.h"

namespace teller::fixture {

using nlohmann::json;

inline json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return json::parse(in);
}

// The scene as loaded: every object (those of placed templates included) with every field's
// value, and the templates it copies, by name, under "templateTrees". Defined beside the
// application's tests (tests/app/GameSceneJson.cpp), which see the game's list of asset kinds.
json ReadGameScene(const std::filesystem::path& assets, const std::string& name);

inline const json* ChildNamed(const json& objects, const std::string& name) {
    for (const json& o : objects)
        if (o.value("name", "") == name)
            return &o;
    return nullptr;
}

// A slash path of object names: from a scene's top level, or from a template's root (whose own
// name comes first, as in the game's references).
inline const json& At(const json& file, const std::string& path) {
    const bool isScene = file.contains("objects");
    const json* objects = isScene ? &file["objects"] : nullptr;
    const json* found = isScene ? nullptr : &file;
    std::size_t start = isScene ? 0 : std::min(path.find('/'), path.size()) + 1;
    while (start <= path.size()) {
        if (!isScene && objects == nullptr)
            objects = found->contains("children") ? &(*found)["children"] : nullptr;
        const std::size_t end = std::min(path.find('/', start), path.size());
        found = objects ? ChildNamed(*objects, path.substr(start, end - start)) : nullptr;
        if (found == nullptr)
            throw std::runtime_error("no object " + path);
        objects = found->contains("children") ? &(*found)["children"] : nullptr;
        start = end + 1;
    }
    return *found;
}

inline Vec3 ReadVec3(const json& a) {
    return {a[0].get<float>(), a[1].get<float>(), a[2].get<float>()};
}

// An object's authored local position, rotation (Euler degrees) and uniform or per-axis scale.
inline Vec3 PositionOf(const json& o) {
    return o.contains("position") ? ReadVec3(o["position"]) : Vec3(0);
}
inline Vec3 RotationOf(const json& o) {
    return o.contains("rotation") ? ReadVec3(o["rotation"]) : Vec3(0);
}
inline Vec3 ScaleOf(const json& o) {
    if (!o.contains("scale"))
        return Vec3(1);
    return o["scale"].is_number() ? Vec3(o["scale"].get<float>()) : ReadVec3(o["scale"]);
}

inline const json& FieldsOf(const json& object, const std::string& type) {
    for (const json& c : object["components"])
        if (c["type"] == type)
            return c["fields"];
    throw std::runtime_error("no " + type);
}

// The template a `{"template": name}` value names, as the scene read it.
inline const json& TemplateNamed(const json& scene, const json& ref) {
    return scene.at("templateTrees").at(ref["template"].get<std::string>());
}
inline const json& TemplateTree(const json& scene, const std::string& name) {
    return scene.at("templateTrees").at(name);
}

}  // namespace teller::fixture
