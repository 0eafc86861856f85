#pragma once
// Reading authored scene and template files as plain JSON, for tests that check what a player
// would see from the data alone (where a view points, how big a card is) without running it.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/base/Math.h"

namespace teller::testing {

using nlohmann::json;

inline json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return json::parse(in);
}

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

// The template a `{"template": name}` value names.
inline json TemplateNamed(const std::filesystem::path& assets, const json& ref) {
    return ReadJson(assets / "templates" / (ref["template"].get<std::string>() + ".template.json"));
}

}  // namespace teller::testing
