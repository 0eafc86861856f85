#include "platform/inspect/SceneEdits.h"

#include <fstream>
#include <iterator>
#include <optional>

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

// The object's entry in the scene file, by the names on its path; null when the file has none.
Ordered* FindObject(Ordered& file, GameObject& object) {
    std::vector<GameObject*> chain;
    for (GameObject* o = &object; o; o = o->parent())
        chain.insert(chain.begin(), o);
    const auto objects = file.find("objects");
    if (objects == file.end())
        return nullptr;
    Ordered* list = &*objects;
    Ordered* found = nullptr;
    for (GameObject* o : chain) {
        found = nullptr;
        if (!list || !list->is_array())
            return nullptr;
        for (Ordered& entry : *list)
            if (entry.value("name", "") == o->name()) {
                found = &entry;
                break;
            }
        if (!found)
            return nullptr;
        const auto children = found->find("children");  // never added by looking
        list = children == found->end() ? nullptr : &*children;
    }
    return found;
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
        Ordered* object = FindObject(file, component->gameObject());
        Ordered* entry = object ? FindComponent(*object, *component) : nullptr;
        if (!entry) {
            report += where + ": not in " + root.Display(relative) + " (made while playing)\n";
            continue;
        }
        try {
            const std::optional<nlohmann::json> value = WriteOneField(*component, edit.field);
            if (!value)
                continue;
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
