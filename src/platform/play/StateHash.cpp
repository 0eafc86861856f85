#include "platform/play/StateHash.h"

#include <cstdio>
#include <exception>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/reflect/FieldJson.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace {

using nlohmann::json;

// References are hashed by where their target stands, which is the same in both runs.
class RefsAsPaths final : public FieldWriteContext {
public:
    json WriteRef(const RefField&, Object& target, const DataLocation&) override {
        if (auto* component = dynamic_cast<Component*>(&target))
            return component->gameObject().Path() + ":" + std::string(component->TypeName());
        if (auto* object = dynamic_cast<GameObject*>(&target))
            return object->Path();
        return "?";
    }
};

void AppendPose(std::string& out, const Transform& t) {
    const Vec3 p = t.localPosition();
    const Quat q = t.localRotation();
    const Vec3 s = t.localScale();
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
    out.append(reinterpret_cast<const char*>(values), sizeof values);
}

void HashTree(GameObject& object, const std::string& path, ObjectHashes& out) {
    out.emplace_back(path, HashObjectState(object));
    std::map<std::string, int> seen;
    for (const auto& child : object.children()) {
        const int index = seen[child->name()]++;
        std::string childPath = path + "/" + child->name();
        if (index > 0)
            childPath += "#" + std::to_string(index);
        HashTree(*child, childPath, out);
    }
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string HashToHex(std::uint64_t hash) {
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::uint64_t HashObjectState(GameObject& object) {
    std::string state = object.name();
    state += object.activeSelf() ? '1' : '0';
    AppendPose(state, object.transform());
    RefsAsPaths refs;
    DataLocation where{{}, {}, {}};
    for (const auto& c : object.components()) {
        state += '|';
        state += c->TypeName();
        state += c->enabled() ? '1' : '0';
        try {
            state += WriteFields([&](Fields& f) { c->Reflect(f); }, refs, where).dump();
        } catch (const std::exception& e) {
            state += e.what();  // the same field fails the same way in both runs
        }
    }
    return HashBytes(state);
}

ObjectHashes HashSceneState(Scene& scene) {
    ObjectHashes out;
    std::map<std::string, int> seen;
    for (const auto& root : scene.roots()) {
        const int index = seen[root->name()]++;
        HashTree(*root, index > 0 ? root->name() + "#" + std::to_string(index) : root->name(), out);
    }
    return out;
}

std::uint64_t CombineHashes(const ObjectHashes& hashes) {
    std::uint64_t h = HashBytes({});
    for (const auto& [path, hash] : hashes) {
        h = HashBytes(path, h);
        h = HashBytes(std::string_view(reinterpret_cast<const char*>(&hash), sizeof hash), h);
    }
    return h;
}

}  // namespace teller
