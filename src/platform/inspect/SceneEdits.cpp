#include "platform/inspect/SceneEdits.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/reflect/FieldJson.h"
#include "platform/scene/AssetRoot.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace {

using Ordered = nlohmann::ordered_json;

class NoRefs final : public FieldWriteContext {
public:
    nlohmann::json WriteRef(const RefField&, Object&, const DataLocation& where) override {
        throw DataError(where, "references are kept in the file as they were");
    }
};

class OneField final : public FieldVisitor {
public:
    explicit OneField(const std::string& name) : name_(name) {}
    void Visit(std::string_view name, FieldRef field) override {
        if (name == name_ && !value) {
            NoRefs context;
            value = WriteFieldValue(field, context, {});
        }
    }
    std::optional<nlohmann::json> value;

private:
    const std::string& name_;
};

std::optional<nlohmann::json> WriteOneField(Component& component, const std::string& name) {
    OneField visitor(name);
    Fields fields(visitor);
    component.Reflect(fields);
    return visitor.value;
}

// An entry's object name: a placed template's root is called by the template unless named.
std::string EntryName(const Ordered& entry) {
    const auto text = [&](const char* key) {
        const auto it = entry.find(key);
        return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    if (entry.contains("name") || !entry.contains("instance"))
        return text("name");
    return text("instance");
}

// Where the file holds an object: its own entry, or the instance of a template it was placed by
// with its path below the instance's root (empty for the root itself).
struct Place {
    Ordered* object = nullptr;
    Ordered* instance = nullptr;
    std::string below;
};

// The object's place in the scene file, by the names on its path; nothing when the file has none.
Place FindObject(Ordered& file, GameObject& object) {
    std::vector<GameObject*> chain;
    for (GameObject* o = &object; o; o = o->parent())
        chain.insert(chain.begin(), o);
    const auto objects = file.find("objects");
    if (objects == file.end())
        return {};
    Ordered* list = &*objects;
    Place place;
    for (GameObject* o : chain) {
        if (place.instance) {
            place.below += (place.below.empty() ? "" : "/") + o->name();
            continue;
        }
        Ordered* found = nullptr;
        if (!list || !list->is_array())
            return {};
        for (Ordered& entry : *list)
            if (entry.is_object() && EntryName(entry) == o->name()) {
                found = &entry;
                break;
            }
        if (!found)
            return {};
        if (found->contains("instance")) {
            place.instance = found;
            continue;
        }
        place.object = found;
        const auto children = found->find("children");  // never added by looking
        list = children == found->end() ? nullptr : &*children;
    }
    if (place.instance)
        place.object = nullptr;
    return place;
}

Ordered ReadFileJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return Ordered::parse(std::string{std::istreambuf_iterator<char>(in), {}});
}

// Whether the template placed as `instance` has, at `below`, an object with a component of the
// type: one made while playing has no place an override could name.
bool TemplateHolds(const AssetRoot& root, const std::string& templateName, std::string below,
                   const std::string& type, int depth = 0) {
    // A cycle of templates, or a name that is no template's, the reader refuses: the file has
    // changed since it was loaded.
    if (depth > 32 || !IsSafeName(templateName))
        return false;
    Ordered node;
    try {
        node = ReadFileJson(root.File(AssetRoot::TemplatePath(templateName)));
    } catch (const std::exception&) {
        return false;
    }
    while (!below.empty()) {
        const std::size_t slash = below.find('/');
        const std::string name = below.substr(0, slash);
        below = slash == std::string::npos ? "" : below.substr(slash + 1);
        Ordered next;
        for (const Ordered& child : node.value("children", Ordered::array()))
            if (child.is_object() && EntryName(child) == name) {
                next = child;
                break;
            }
        if (!next.is_object())
            return false;
        if (next.contains("instance") && next["instance"].is_string())
            return TemplateHolds(root, next["instance"].get<std::string>(), below, type, depth + 1);
        node = std::move(next);
    }
    for (const Ordered& c : node.value("components", Ordered::array()))
        if (c.is_object() && c.value("type", "") == type)
            return true;
    return false;
}

// The instance's override of the component's fields, added when it has none yet. An override
// names a component by its type, so a second one of that type on the object has no override.
Ordered* FindOverride(Ordered& instance, const std::string& below, Component& component) {
    const std::string type(component.TypeName());
    int sameType = 0;
    for (const auto& c : component.gameObject().components())
        if (c->TypeName() == type)
            ++sameType;
    if (sameType > 1)
        throw std::runtime_error("the object has " + std::to_string(sameType) + " " + type +
                                 " components, which an override cannot tell apart");
    Ordered& overrides = instance["overrides"];
    if (!overrides.is_array())
        overrides = Ordered::array();
    for (Ordered& entry : overrides)
        if (entry.is_object() && entry.value("object", "") == below &&
            entry.value("type", "") == type)
            return &entry;
    Ordered entry = Ordered::object();
    if (!below.empty())
        entry["object"] = below;
    entry["type"] = type;
    overrides.push_back(std::move(entry));
    return &overrides.back();
}

// The component's entry: the nth of its type on the object, as in the file.
Ordered* FindComponent(Ordered& object, Component& component) {
    int nth = 0;
    for (const auto& c : component.gameObject().components()) {
        if (c.get() == &component)
            break;
        if (c->TypeName() == component.TypeName())
            ++nth;
    }
    if (!object.contains("components"))
        return nullptr;
    for (Ordered& entry : object["components"])
        if (entry.value("type", "") == component.TypeName() && nth-- == 0)
            return &entry;
    return nullptr;
}

}  // namespace

void SceneEdits::Record(Component& component, const std::string& field) {
    for (const Edit& e : edits_)
        if (e.component.Get() == &component && e.field == field)
            return;
    edits_.push_back({Ref<Component>(&component), field});
}

std::string SceneEdits::WriteBack(const AssetRoot& root, Scene& scene) {
    const std::string relative = AssetRoot::ScenePath(scene.name());
    const std::filesystem::path path = root.File(relative);
    std::string report;
    Ordered file;
    try {
        std::ifstream in(path);
        file = Ordered::parse(std::string{std::istreambuf_iterator<char>(in), {}});
    } catch (const std::exception& e) {
        edits_.clear();
        return root.Display(relative) + ": cannot be read: " + e.what() + "\n";
    }
    int written = 0;
    for (const Edit& edit : edits_) {
        Component* component = edit.component.Get();
        if (!component)
            continue;
        const std::string where = component->gameObject().Path() + " " +
                                  std::string(component->TypeName()) + "." + edit.field;
        const Place place = FindObject(file, component->gameObject());
        Ordered* entry = place.object ? FindComponent(*place.object, *component) : nullptr;
        const bool placed = place.instance && (*place.instance)["instance"].is_string() &&
                            TemplateHolds(root, (*place.instance)["instance"].get<std::string>(),
                                          place.below, std::string(component->TypeName()));
        if (!entry && !placed) {
            report += where + ": not in " + root.Display(relative) + " (made while playing)\n";
            continue;
        }
        try {
            const std::optional<nlohmann::json> value = WriteOneField(*component, edit.field);
            if (!value)
                continue;
            // In a placed template the value becomes the instance's own: the template may be
            // placed elsewhere, or copied, with the value it has.
            if (!entry)
                entry = FindOverride(*place.instance, place.below, *component);
            (*entry)["fields"][edit.field] = Ordered::parse(value->dump());
            report += where + " = " + value->dump() + "\n";
            ++written;
        } catch (const std::exception& e) {
            report += where + ": not written: " + e.what() + "\n";
        }
    }
    edits_.clear();
    if (written > 0) {
        std::ofstream out(path, std::ios::trunc);
        out << file.dump(2) << "\n";
        if (!out)
            return report + root.Display(relative) + ": cannot be written\n";
        report += root.Display(relative) + ": " + std::to_string(written) + " value(s) written\n";
    }
    return report;
}

}  // namespace teller
