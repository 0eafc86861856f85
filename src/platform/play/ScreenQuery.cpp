#include "platform/play/ScreenQuery.h"

#include <cmath>
#include <optional>

#include "platform/di/InspectRoots.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Inspector.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/world/SceneManager.h"

namespace teller {

namespace {

PlayValue FromInspect(const InspectValue& v) {
    struct Visitor {
        PlayValue operator()(std::monostate) const { return PlayValue::Null(); }
        PlayValue operator()(std::int64_t i) const { return {static_cast<long long>(i)}; }
        PlayValue operator()(double d) const { return {d}; }
        PlayValue operator()(bool b) const { return {b}; }
        PlayValue operator()(const std::string& s) const { return {s}; }
    };
    return std::visit(Visitor{}, v);
}

}  // namespace

void PlayPathCache::Check(const Engine& engine, const SceneManager& scenes) {
    Stamp now;
    const Scene* scene = engine.activeScene();
    now.scene = scene;
    now.container = scenes.sceneContainer();
    now.structure = scene ? scene->structureVersion() : 0;
    for (const di::Container* c = scenes.sceneContainer(); c; c = c->parent())
        now.instances += c->instancesMade();
    if (now == stamp_)
        return;
    stamp_ = now;
    roots_.clear();
}

const InspectRoot* PlayPathCache::Root(const Engine& engine, const SceneManager& scenes,
                                       std::string_view name) {
    Check(engine, scenes);
    auto it = roots_.find(name);
    if (it == roots_.end())
        it = roots_
                 .emplace(std::string(name),
                          di::FindInspectRoot(scenes.sceneContainer(), engine.activeScene(), name))
                 .first;
    return it->second ? &*it->second : nullptr;
}

PlayValue ReadPlayPath(const Engine& engine, const SceneManager& scenes, const std::string& path,
                       PlayPathCache* cache) {
    if (path == "scene")
        return {scenes.activeSceneName()};
    if (path == "timeScale")
        return {static_cast<double>(engine.time().timeScale())};
    if (path == "time")
        return {static_cast<double>(engine.time().time())};
    const auto dot = path.find('.');
    const std::string_view rootName = std::string_view(path).substr(0, dot);
    const std::string_view rest =
        dot == std::string::npos ? std::string_view() : std::string_view(path).substr(dot + 1);
    std::optional<InspectRoot> found;
    const InspectRoot* root = nullptr;
    if (cache) {
        root = cache->Root(engine, scenes, rootName);
    } else {
        found = di::FindInspectRoot(scenes.sceneContainer(), engine.activeScene(), rootName);
        root = found ? &*found : nullptr;
    }
    if (!root)
        throw InspectError("nothing is called " + std::string(rootName));
    if (rest.empty()) {
        if (root->object)
            return {root->object->Path()};
        if (root->component)
            return {root->component->gameObject().Path()};
        return {root->typeName};
    }
    return FromInspect(Read(*root, rest));
}

std::string ReadPlayText(const Engine& engine, const SceneManager& scenes, const std::string& path,
                         PlayPathCache* cache) {
    std::string text;
    auto append = [&](const PlayValue& v, const std::string& at) {
        if (const auto* s = std::get_if<std::string>(&v.value))
            text += *s;
        else if (const auto* i = std::get_if<long long>(&v.value))
            text += std::to_string(*i);
        else
            throw InspectError(at + " is " + v.ToString() + ", not text");
    };
    std::optional<PlayValue> count;
    try {
        count = ReadPlayPath(engine, scenes, path + ".count", cache);
    } catch (const InspectError&) {
        // Not a list: the path reads text.
    }
    if (const auto* n = count ? std::get_if<long long>(&count->value) : nullptr) {
        for (long long i = 0; i < *n; ++i) {
            const std::string element = path + "[" + std::to_string(i) + "]";
            append(ReadPlayPath(engine, scenes, element, cache), element);
        }
    } else {
        append(ReadPlayPath(engine, scenes, path, cache), path);
    }
    return text;
}

GameObject* ObjectAtPlayPath(const Engine& engine, const SceneManager& scenes,
                             std::string_view path, PlayPathCache* cache) {
    if (path == "scene" || path == "timeScale" || path == "time" || !engine.activeScene())
        return nullptr;
    // Straight to the object, not through its path's text: asked every frame by the bot.
    const auto dot = path.find('.');
    const std::string_view rootName = path.substr(0, dot);
    const std::string_view rest =
        dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    std::optional<InspectRoot> found;
    const InspectRoot* root = nullptr;
    if (cache) {
        root = cache->Root(engine, scenes, rootName);
    } else {
        found = di::FindInspectRoot(scenes.sceneContainer(), engine.activeScene(), rootName);
        root = found ? &*found : nullptr;
    }
    if (!root)
        throw InspectError("nothing is called " + std::string(rootName));
    if (rest.empty())
        return root->object      ? root->object
               : root->component ? &root->component->gameObject()
                                 : nullptr;
    return ObjectAt(*root, rest);
}

bool IsShown(const GameObject& object) {
    // A 3D object that takes taps shows while it is active.
    if (object.activeInHierarchy() && !object.GetComponent<RectTransform>() &&
        object.GetComponent<Collider>())
        return true;
    if (!object.activeInHierarchy() || !object.GetComponent<RectTransform>())
        return false;
    for (const GameObject* o = &object; o && !o->GetComponent<Canvas>(); o = o->parent()) {
        const Vec3 s = o->transform().localScale();
        if (std::abs(s.x) < 0.01f || std::abs(s.y) < 0.01f)
            return false;
    }
    return true;
}

bool IsReadyForTap(const GameObject& object) {
    const Button* button = object.GetComponent<Button>();
    return IsShown(object) && (!button || button->onClick.HasHandlers());
}

}  // namespace teller
