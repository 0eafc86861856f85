/*
 * Turns object trees into JSON, leaving out poses and flags that hold their defaults. Both entry
 * points collect the roots being written and the known templates, then hand them to one Writer.
 * The Writer recurses through the children and passes itself along as the context for field
 * values, so references inside them are resolved by WriteRef against those two lists. One
 * reference that cannot be expressed ends the whole write with DataError.
 */
#include "platform/scene/SceneWriter.h"

#include <algorithm>

#include "platform/reflect/FieldJson.h"
#include "platform/reflect/TypeName.h"

namespace teller {

namespace {

using nlohmann::json;

// A root comes back as itself, which WriteRef uses to tell a template's root from the objects
// below it.
GameObject* Top(GameObject& o) {
    GameObject* top = &o;
    while (top->parent())
        top = top->parent();
    return top;
}

class Writer final : public FieldWriteContext {
public:
    Writer(std::vector<GameObject*> tops, std::vector<GameObject*> templates)
        : tops_(std::move(tops)), templates_(std::move(templates)) {}

    json Object(GameObject& o) {
        json j = json::object();
        j["name"] = o.name();
        if (!o.activeSelf())
            j["active"] = false;
        const Transform& t = o.transform();
        // Passed to each write so that an error can name the object; the component loop fills in
        // the field part.
        DataLocation where{{}, o.Path(), {}};
        if (t.localPosition() != Vec3(0)) {
            Vec3 p = t.localPosition();
            j["position"] = WriteFieldValue(MakeFieldRef(p), *this, where);
        }
        // Compared by angle with a tolerance, not exactly, so rounding noise around identity does
        // not produce a rotation entry.
        if (math::Angle(t.localRotation(), math::kIdentity) > 1e-4f) {
            Quat q = t.localRotation();
            j["rotation"] = WriteFieldValue(MakeFieldRef(q), *this, where);
        }
        if (t.localScale() != Vec3(1)) {
            Vec3 s = t.localScale();
            j["scale"] = WriteFieldValue(MakeFieldRef(s), *this, where);
        }
        if (!o.components().empty()) {
            json components = json::array();
            for (const auto& c : o.components()) {
                json entry = {{"type", std::string(c->TypeName())}};
                if (!c->enabled())
                    entry["enabled"] = false;
                where.field = std::string(c->TypeName());
                json fields = WriteFields([&](Fields& f) { c->Reflect(f); }, *this, where);
                if (!fields.empty())
                    entry["fields"] = std::move(fields);
                components.push_back(std::move(entry));
            }
            j["components"] = std::move(components);
        }
        if (!o.children().empty()) {
            json children = json::array();
            for (const auto& child : o.children())
                children.push_back(Object(*child));
            j["children"] = std::move(children);
        }
        return j;
    }

    json WriteRef(const RefField& field, teller::Object& target,
                  const DataLocation& where) override {
        auto* component = dynamic_cast<Component*>(&target);
        GameObject* object =
            component ? &component->gameObject() : dynamic_cast<GameObject*>(&target);
        if (!object)
            throw DataError(where, "reference to something that is not an object");
        GameObject* top = Top(*object);
        const bool inside = std::find(tops_.begin(), tops_.end(), top) != tops_.end();
        // The template form carries only the root's name, so an object below a template's root
        // cannot be referred to and ends in the error below.
        const bool isTemplate =
            !inside && object == top &&
            std::find(templates_.begin(), templates_.end(), top) != templates_.end();
        if (!inside && !isTemplate)
            throw DataError(where, "reference to \"" + object->Path() +
                                       "\", outside the written objects and templates");
        json named = inside ? json(object->Path()) : json{{"template", top->name()}};
        if (!component)
            return named;
        // The path alone is enough when the field accepts just one component there. If it accepts
        // two, of types A and B, a reference to A finds one match of its own type and is written
        // with "type": "A"; with two of type A nothing tells them apart, and the write fails.
        std::size_t accepted = 0;
        for (const auto& c : object->components())
            if (field.accepts(c.get()))
                ++accepted;
        if (accepted == 1)
            return named;
        std::size_t sameType = 0;
        for (const auto& c : object->components())
            if (c->TypeName() == component->TypeName() && field.accepts(c.get()))
                ++sameType;
        // The template form has no place for a type, so several accepted components on a template
        // root are refused even when their types differ.
        if (!inside || sameType != 1)
            throw DataError(where, "reference to one of several " +
                                       di::ReadableTypeName(*field.type) + " components on \"" +
                                       object->Path() + "\" cannot be written");
        return {{"object", object->Path()}, {"type", std::string(component->TypeName())}};
    }

private:
    // Neither list owns its objects; they are compared by address and must outlive the writer.
    std::vector<GameObject*> tops_;
    std::vector<GameObject*> templates_;
};

}  // namespace

json WriteSceneJson(Scene& scene, const std::vector<std::string>& installers) {
    std::vector<GameObject*> tops, templates;
    for (const auto& r : scene.roots())
        tops.push_back(r.get());
    for (const auto& t : scene.templates())
        templates.push_back(t.get());
    Writer writer(tops, templates);
    json j = json::object();
    j["name"] = scene.name();
    if (!installers.empty())
        j["installers"] = installers;
    if (!templates.empty()) {
        json names = json::array();
        // Only the name goes in here; a template's tree is written by WriteTemplateJson.
        for (GameObject* t : templates)
            names.push_back(t->name());
        j["templates"] = std::move(names);
    }
    json objects = json::array();
    for (GameObject* r : tops)
        objects.push_back(writer.Object(*r));
    j["objects"] = std::move(objects);
    return j;
}

json WriteTemplateJson(GameObject& root, const std::vector<GameObject*>& templates) {
    // The root is the only top, so references within its tree become paths, even if the root is
    // also listed in `templates`.
    Writer writer({&root}, templates);
    return writer.Object(root);
}

}  // namespace teller
