/*
 * Resolves dotted paths to values, text or objects of the running game, and tells whether an
 * object can be seen and tapped. A path is split at its first dot: the first name is looked up as
 * a root, through the cache if the caller passes one, and the inspector walks the rest. The cache
 * compares a stamp of the scene and containers before each lookup and drops all it holds when the
 * stamp has changed. Pointers it returns are therefore for immediate use, not for keeping across
 * frames.
 */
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
        // std::int64_t is `long` on some platforms, a type distinct from `long long`, which the
        // readers below ask for with std::get_if.
        PlayValue operator()(std::int64_t i) const { return {static_cast<long long>(i)}; }
        PlayValue operator()(double d) const { return {d}; }
        PlayValue operator()(bool b) const { return {b}; }
        PlayValue operator()(const std::string& s) const { return {s}; }
    };
    return std::visit(Visitor{}, v);
}

// Owns nothing: `root` points into the cache or the caller's `found`, and `rest` views the
// caller's path, so all of these must outlive it.
struct RootAndRest {
    const InspectRoot* root;
    std::string_view rest;  // after the root's name and its dot; empty for the root itself
};

// The root a path starts with, from the cache when there is one; an uncached root lives in
// `found`. Throws when nothing has the root's name.
RootAndRest RootOf(const Engine& engine, const SceneManager& scenes, std::string_view path,
                   PlayPathCache* cache, std::optional<InspectRoot>& found) {
    // "Panel.list[0].x" splits into "Panel" and "list[0].x"; a path without a dot is all root
    // name.
    const auto dot = path.find('.');
    const std::string_view rootName = path.substr(0, dot);
    const std::string_view rest =
        dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    const InspectRoot* root = nullptr;
    if (cache) {
        root = cache->Root(engine, scenes, rootName);
    } else {
        found = di::FindInspectRoot(scenes.sceneContainer(), engine.activeScene(), rootName);
        root = found ? &*found : nullptr;
    }
    if (!root)
        throw InspectError("nothing is called " + std::string(rootName));
    return {root, rest};
}

}  // namespace

// Both lookups call this first, since either may otherwise return a pointer into a scene or
// container that has since changed.
void PlayPathCache::Check(const Engine& engine, const SceneManager& scenes) {
    Stamp now;
    const Scene* scene = engine.activeScene();
    now.scene = scene;
    now.container = scenes.sceneContainer();
    now.structure = scene ? scene->structureVersion() : 0;
    // Summed up the parent chain, so a new instance in an outer container also changes the stamp:
    // counts of 3 and 5 give 8, and one more in either gives 9.
    for (const di::Container* c = scenes.sceneContainer(); c; c = c->parent())
        now.instances += c->instancesMade();
    if (now == stamp_)
        return;
    stamp_ = now;
    // Both maps go together, because the references were found through the roots.
    roots_.clear();
    references_.clear();
}

const InspectRoot* PlayPathCache::Root(const Engine& engine, const SceneManager& scenes,
                                       std::string_view name) {
    Check(engine, scenes);
    auto it = roots_.find(name);
    // A name that was not found is stored as an empty optional, so asking for it every frame does
    // not search again until the stamp changes.
    if (it == roots_.end())
        it = roots_
                 .emplace(std::string(name),
                          di::FindInspectRoot(scenes.sceneContainer(), engine.activeScene(), name))
                 .first;
    return it->second ? &*it->second : nullptr;
}

const RefField* PlayPathCache::Reference(const Engine& engine, const SceneManager& scenes,
                                         std::string_view path) {
    Check(engine, scenes);
    auto it = references_.find(path);
    if (it == references_.end()) {
        std::optional<RefField> found;
        const auto dot = path.find('.');
        const std::string_view rest =
            dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
        // Just one plain step qualifies: "Panel.button" does, while "Panel", "Panel.a.b" and
        // "Panel.list[0]" are left to the full walk.
        const InspectRoot* root = rest.empty() || rest.find_first_of(".[") != std::string::npos
                                      ? nullptr
                                      : Root(engine, scenes, path.substr(0, dot));
        // The field has to live in a component; a root without one gives null here.
        if (root && root->component) {
            try {
                if (const std::optional<FieldRef> field = FieldAt(*root, rest))
                    if (const auto* ref = std::get_if<RefField>(&field->value))
                        found = *ref;
            } catch (const InspectError&) {
                // Not a field: the caller's own walk says what is wrong.
            }
        }
        // Failures are kept as well, so a path that names no reference is examined once per stamp.
        it = references_.emplace(std::string(path), found).first;
    }
    return it->second ? &*it->second : nullptr;
}

// The fixed names are tested first, so they win over a type or object called the same.
PlayValue ReadPlayPath(const Engine& engine, const SceneManager& scenes, const std::string& path,
                       PlayPathCache* cache) {
    if (path == "scene")
        return {scenes.activeSceneName()};
    if (path == "timeScale")
        return {static_cast<double>(engine.time().timeScale())};
    if (path == "time")
        return {static_cast<double>(engine.time().time())};
    // Declared out here because, without a cache, `root` points into it until the end of the
    // function.
    std::optional<InspectRoot> found;
    const auto [root, rest] = RootOf(engine, scenes, path, cache, found);
    if (rest.empty()) {
        if (root->object)
            return {root->object->Path()};
        if (root->component)
            return {root->component->gameObject().Path()};
        return {root->typeName};
    }
    return FromInspect(Read(*root, rest));
}

// Tries the path as a list first, by reading its ".count". For a list `pin` holding 1, 2, 3, 4
// that gives 4, then pin[0] to pin[3] are joined to "1234"; an empty list gives empty text.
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
        // A path that is wrong altogether also throws here and is swallowed; the plain read
        // further down then throws the error that the caller sees.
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

// Gives null for the fixed names, without an active scene, and for a reference that is not set. A
// first name that nothing has makes RootOf throw InspectError instead.
GameObject* ObjectAtPlayPath(const Engine& engine, const SceneManager& scenes,
                             std::string_view path, PlayPathCache* cache) {
    if (path == "scene" || path == "timeScale" || path == "time" || !engine.activeScene())
        return nullptr;
    if (cache) {
        // Null means only that the path is no one-step reference, so the general walk below still
        // gets its turn.
        if (const RefField* ref = cache->Reference(engine, scenes, path)) {
            // Every Object is a GameObject or a Component, and the field says which: no cast to
            // search for it (asked every frame by the bot).
            Object* target = ref->get(ref->ref);
            if (!target)
                return nullptr;
            // The static casts are right only as long as `toObject` matches what the field really
            // refers to; nothing checks it at run time.
            if (ref->toObject)
                return static_cast<GameObject*>(target);
            return &static_cast<Component*>(target)->gameObject();
        }
    }
    // Straight to the object, not through its path's text: asked every frame by the bot.
    std::optional<InspectRoot> found;
    const auto [root, rest] = RootOf(engine, scenes, path, cache, found);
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
    // Climbs until the first Canvas, whose own scale is not looked at, or to the top when there is
    // none. Each scale is tested by itself, so a panel still at 0 hides everything in it. std::abs
    // lets a mirrored element with scale -1 count as shown.
    for (const GameObject* o = &object; o && !o->GetComponent<Canvas>(); o = o->parent()) {
        const Vec3 s = o->transform().localScale();
        if (std::abs(s.x) < 0.01f || std::abs(s.y) < 0.01f)
            return false;
    }
    return true;
}

// An object without a Button needs only to be shown; one with a Button also needs a click handler.
bool IsReadyForTap(const GameObject& object) {
    const Button* button = object.GetComponent<Button>();
    return IsShown(object) && (!button || button->onClick.HasHandlers());
}

}  // namespace teller
