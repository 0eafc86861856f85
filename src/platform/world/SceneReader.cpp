#include "platform/world/SceneReader.h"

#include <algorithm>
#include <map>

#include "platform/di/ComponentRegistry.h"
#include "platform/di/Installer.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/reflect/FieldJson.h"
#include "platform/reflect/Json.h"
#include "platform/reflect/TypeName.h"

namespace teller {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const DataLocation& where, std::string what) {
    throw DataError(where, std::move(what));
}

std::string Found(const json& value) {
    return JsonKindName(value) + (value.is_null() ? "" : " " + JsonSnippet(value));
}

// One file being read: the scene, or one template.
struct Document {
    std::string file;
    json root;
    bool isTemplate = false;
    std::vector<GameObject*> tops;  // what object paths start from
};

struct PendingFields {
    Component* component;
    const json* fields;
    DataLocation where;
    Document* doc;
};

struct PendingRef {
    RefField field;
    DataLocation where;
    Document* doc;
    enum class Form { Path, Template } form;
    std::string path;      // object path, or template name
    std::string typeName;  // a component type named explicitly, else empty
};

std::string HeldTypeName(const RefField& field) {
    return field.typeName.empty() ? di::ReadableTypeName(*field.type) : std::string(field.typeName);
}

class Reader final : public FieldReadContext {
public:
    Reader(AssetLibrary& assets, const ReadProgress& progress)
        : assets_(assets), root_(assets.root()), progress_(progress) {}

    PreparedScene Read(std::string_view sceneName, const std::string* text) {
        if (!IsSafeName(sceneName))
            Fail({}, "\"" + std::string(sceneName) + "\" is not a scene name");
        PreparedScene out;
        out.name = std::string(sceneName);
        out.file = root_.Display(AssetRoot::ScenePath(sceneName));
        auto doc = std::make_unique<Document>();
        doc->file = out.file;
        const std::string source =
            text ? *text : ReadTextFile(root_.File(AssetRoot::ScenePath(sceneName)), doc->file);
        Report(0.05f);
        doc->root = ParseJson(source, doc->file);
        Report(0.15f);
        Document& scene = *doc;
        docs_.push_back(std::move(doc));

        const json& j = scene.root;
        if (!j.is_object())
            Fail({scene.file, {}, {}}, "expected a scene object, found " + Found(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key != "name" && key != "templates" && key != "installers" && key != "objects")
                Fail({scene.file, {}, key},
                     "unknown key (a scene has name, templates, installers, objects)");
        }
        if (auto it = j.find("name"); it != j.end() && (!it->is_string() || *it != out.name))
            Fail({scene.file, {}, "name"},
                 "the scene is named by its file, \"" + out.name + "\"; found " + Found(*it));
        if (auto it = j.find("installers"); it != j.end()) {
            if (!it->is_array())
                Fail({scene.file, {}, "installers"}, "expected an array, found " + Found(*it));
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& name = (*it)[i];
                const DataLocation where{scene.file, {}, "installers[" + std::to_string(i) + "]"};
                if (!name.is_string())
                    Fail(where, "expected an installer name, found " + Found(name));
                if (!di::InstallerRegistry::Instance().Contains(name.get<std::string>()))
                    Fail(where, "unknown installer \"" + name.get<std::string>() + "\"");
                // Its bindings would be made twice, which wiring refuses only once loaded.
                if (std::find(out.installers.begin(), out.installers.end(),
                              name.get<std::string>()) != out.installers.end())
                    Fail(where, "installer \"" + name.get<std::string>() + "\" is listed twice");
                out.installers.push_back(name.get<std::string>());
            }
        }
        if (auto it = j.find("objects"); it != j.end()) {
            if (!it->is_array())
                Fail({scene.file, {}, "objects"}, "expected an array, found " + Found(*it));
            for (const json& o : *it) {
                out.roots.push_back(Build(o, scene, "", {}));
                scene.tops.push_back(out.roots.back().get());
            }
        }
        if (auto it = j.find("templates"); it != j.end()) {
            if (!it->is_array())
                Fail({scene.file, {}, "templates"}, "expected an array, found " + Found(*it));
            for (std::size_t i = 0; i < it->size(); ++i) {
                const json& name = (*it)[i];
                const DataLocation where{scene.file, {}, "templates[" + std::to_string(i) + "]"};
                if (!name.is_string())
                    Fail(where, "expected a template name, found " + Found(name));
                RequireTemplate(name.get<std::string>(), where);
            }
        }

        // Templates found while reading fields join the list as they are met.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            const PendingFields p = pending_[i];
            current_ = p.doc;
            ReadFields(
                *p.fields, [&](Fields& f) { p.component->Reflect(f); }, *this, p.where);
            Report(0.15f + 0.65f * static_cast<float>(i + 1) / static_cast<float>(pending_.size()));
        }
        for (const PendingRef& r : refs_)
            Resolve(r);
        for (const Checked& c : checked_)
            Validate(c);
        Report(0.9f);

        for (auto& t : templateOrder_)
            out.templates.push_back(std::move(templates_[t].root));
        return out;
    }

    // FieldReadContext
    void ReadRef(const json& value, const RefField& field, const DataLocation& where) override {
        static constexpr std::string_view kForms =
            "a reference: an object path, {\"object\": path, \"type\": T} or {\"template\": name}";
        PendingRef ref{field, where, current_, PendingRef::Form::Path, {}, {}};
        if (value.is_string()) {
            ref.path = value.get<std::string>();
        } else if (value.is_object() && value.size() == 1 && value.contains("template") &&
                   value["template"].is_string()) {
            ref.form = PendingRef::Form::Template;
            ref.path = value["template"].get<std::string>();
            RequireTemplate(ref.path, where);
        } else if (value.is_object() && value.contains("object") && value["object"].is_string() &&
                   (value.size() == 1 ||
                    (value.size() == 2 && value.contains("type") && value["type"].is_string()))) {
            ref.path = value["object"].get<std::string>();
            if (value.contains("type")) {
                if (field.toObject)
                    Fail(where, "a reference to an object names no component type");
                ref.typeName = value["type"].get<std::string>();
            }
        } else {
            Fail(where, "expected " + std::string(kForms) + ", found " + Found(value));
        }
        refs_.push_back(std::move(ref));
    }

    void ReadAsset(const json& value, const AssetField& field, const DataLocation& where) override {
        if (!value.is_string())
            Fail(where, "expected an asset path (or null), found " + Found(value));
        const auto& path = value.get_ref<const std::string&>();
        try {
            field.handle->data = assets_.Load(field.kind, *field.type, path);
        } catch (const DataError& e) {
            Fail(where, e.what());
        }
        field.handle->path = path;
    }

    json ReadCurveFile(const std::string& path, const DataLocation& where) override {
        try {
            return assets_.ReadJson(path);
        } catch (const DataError& e) {
            Fail(where, e.what());
        }
    }

private:
    struct Template {
        std::unique_ptr<GameObject> root;
        GameObject* object = nullptr;
    };

    void Report(float value) {
        if (progress_)
            progress_(value);
    }

    GameObject* RequireTemplate(const std::string& name, const DataLocation& where) {
        if (auto it = templates_.find(name); it != templates_.end())
            return it->second.object;
        if (!IsSafeName(name))
            Fail(where, "\"" + name + "\" is not a template name");
        const std::string relative = AssetRoot::TemplatePath(name);
        auto doc = std::make_unique<Document>();
        doc->file = root_.Display(relative);
        doc->isTemplate = true;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(root_.File(relative), ec))
            Fail(where, "missing template \"" + name + "\" (no file " + doc->file + ")");
        doc->root = ParseJson(ReadTextFile(root_.File(relative), doc->file), doc->file);
        Document& d = *doc;
        docs_.push_back(std::move(doc));
        Document* outer = current_;
        auto root = Build(d.root, d, "", name);
        current_ = outer;
        GameObject* object = root.get();
        d.tops.push_back(object);
        templates_[name] = Template{std::move(root), object};
        templateOrder_.push_back(name);
        return object;
    }

    // One object and its subtree. `parentPath` is empty for a top object; `templateName` is set
    // for a template's root, whose name defaults to it.
    std::unique_ptr<GameObject> Build(const json& j, Document& doc, const std::string& parentPath,
                                      const std::string& templateName) {
        const DataLocation at{doc.file, parentPath, {}};
        if (!j.is_object())
            Fail(at, "expected an object, found " + Found(j));
        std::string name = templateName;
        if (auto it = j.find("name"); it != j.end()) {
            if (!it->is_string())
                Fail({doc.file, parentPath, "name"}, "expected a string, found " + Found(*it));
            name = it->get<std::string>();
            if (name.size() > kMaxObjectNameBytes)
                Fail({doc.file, parentPath, "name"},
                     "a name of at most " + std::to_string(kMaxObjectNameBytes) +
                         " bytes is expected, found " + std::to_string(name.size()));
            if (!templateName.empty() && name != templateName)
                Fail({doc.file, parentPath, "name"}, "a template's root is named by its file, \"" +
                                                         templateName + "\"; found \"" + name +
                                                         "\"");
        } else if (templateName.empty()) {
            Fail(at, "an object needs a \"name\"");
        }
        if (name.empty() || name.find('/') != std::string::npos)
            Fail({doc.file, parentPath, "name"},
                 "\"" + name + "\" is not an object name (empty or with '/')");
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto object = std::make_unique<GameObject>(name);
        current_ = &doc;

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            const DataLocation where{doc.file, path, key};
            if (key == "name") {
            } else if (key == "active") {
                if (!v.is_boolean())
                    Fail(where, "expected true or false, found " + Found(v));
                object->SetActive(v.get<bool>());
            } else if (key == "position") {
                Vec3 p;
                ReadFieldValue(v, MakeFieldRef(p), *this, where);
                object->transform().SetLocalPosition(p);
            } else if (key == "rotation") {
                Quat q;
                ReadFieldValue(v, MakeFieldRef(q), *this, where);
                object->transform().SetLocalRotation(q);
            } else if (key == "scale") {
                Vec3 s;
                if (v.is_number()) {
                    float uniform;
                    ReadFieldValue(v, MakeFieldRef(uniform), *this, where);
                    s = Vec3(uniform);
                } else {
                    ReadFieldValue(v, MakeFieldRef(s), *this, where);
                }
                // A zero axis flattens the object for good: it cannot be inverted to place
                // children, touches or the camera.
                // A negative axis turns the object inside out (its faces, its touches).
                if (!(s.x > 0 && s.y > 0 && s.z > 0))
                    Fail(where, "must be above 0 on every axis, found " + Found(v));
                object->transform().SetLocalScale(s);
            } else if (key == "components") {
                if (!v.is_array())
                    Fail(where, "expected an array, found " + Found(v));
                for (std::size_t i = 0; i < v.size(); ++i)
                    AddComponent(v[i], *object, doc, path, i);
            } else if (key == "children") {
                if (!v.is_array())
                    Fail(where, "expected an array, found " + Found(v));
                for (const json& child : v) {
                    object->AdoptChild(Build(child, doc, path, {}));
                    current_ = &doc;
                }
            } else {
                Fail(where,
                     "unknown key (an object has name, active, position, rotation, scale, "
                     "components, children)");
            }
        }
        return object;
    }

    void AddComponent(const json& j, GameObject& object, Document& doc, const std::string& path,
                      std::size_t index) {
        const DataLocation at{doc.file, path, "components[" + std::to_string(index) + "]"};
        if (!j.is_object())
            Fail(at, "expected a component object, found " + Found(j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string())
            Fail(at, "a component needs a \"type\" name");
        const std::string& typeName = type->get_ref<const std::string&>();
        const ComponentType* registered = ComponentRegistry::Instance().Find(typeName);
        if (!registered)
            Fail({doc.file, path, {}}, "unknown component type \"" + typeName + "\"");
        const DataLocation where{doc.file, path, typeName};
        bool enabled = true;
        const json* fields = nullptr;
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "type")
                continue;
            if (it.key() == "enabled") {
                if (!it->is_boolean())
                    Fail(at, "enabled: expected true or false, found " + Found(*it));
                enabled = it->get<bool>();
            } else if (it.key() == "fields") {
                fields = &it.value();
            } else {
                Fail(at,
                     "unknown key \"" + it.key() + "\" (a component has type, enabled, fields)");
            }
        }
        std::unique_ptr<Component> component = registered->create();
        Component& c = *component;
        object.Attach(std::move(component));
        if (!enabled)
            c.SetEnabled(false);
        if (fields)
            pending_.push_back({&c, fields, where, &doc});
        checked_.push_back({&c, where});
    }

    struct Checked {
        Component* component;
        DataLocation where;
    };

    static void Validate(const Checked& c) {
        FieldErrors errors;
        c.component->Validate(errors);
        if (errors.empty())
            return;
        const FieldErrors::Entry& first = errors.entries().front();
        // An empty field: the fault is of the component as a whole (a part its object lacks).
        const std::string field =
            first.field.empty() ? c.where.field : c.where.field + "." + first.field;
        Fail({c.where.file, c.where.object, field}, first.what);
    }

    // Every object of the document at a path; more than one when names repeat.
    static std::vector<GameObject*> FindAll(const Document& doc, std::string_view path) {
        std::vector<GameObject*> at;
        std::size_t start = 0;
        bool first = true;
        while (true) {
            const std::size_t slash = path.find('/', start);
            const std::string_view name =
                path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
            std::vector<GameObject*> next;
            if (first) {
                for (GameObject* top : doc.tops)
                    if (top->name() == name)
                        next.push_back(top);
            } else {
                for (GameObject* o : at)
                    for (const auto& child : o->children())
                        if (child->name() == name)
                            next.push_back(child.get());
            }
            at.swap(next);
            first = false;
            if (at.empty() || slash == std::string_view::npos)
                return at;
            start = slash + 1;
        }
    }

    void Resolve(const PendingRef& r) {
        GameObject* target = nullptr;
        std::string shown;
        if (r.form == PendingRef::Form::Template) {
            target = templates_.at(r.path).object;
            shown = "template \"" + r.path + "\"";
        } else {
            const std::vector<GameObject*> found = FindAll(*r.doc, r.path);
            if (found.empty())
                Fail(r.where, "reference points nowhere: \"" + r.path + "\"");
            if (found.size() > 1)
                Fail(r.where, "reference is ambiguous: " + std::to_string(found.size()) +
                                  " objects at \"" + r.path + "\"");
            target = found.front();
            shown = "\"" + r.path + "\"";
        }
        if (r.field.toObject) {
            r.field.set(r.field.ref, target);
            return;
        }
        const std::string held = HeldTypeName(r.field);
        std::vector<Component*> matches;
        for (const auto& c : target->components()) {
            if (!r.typeName.empty() && c->TypeName() != r.typeName)
                continue;
            if (r.field.accepts(c.get()))
                matches.push_back(c.get());
        }
        if (matches.empty()) {
            if (!r.typeName.empty()) {
                const bool present =
                    std::any_of(target->components().begin(), target->components().end(),
                                [&](const auto& c) { return c->TypeName() == r.typeName; });
                if (present)
                    Fail(r.where, r.typeName + " on " + shown + " is not a " + held);
                Fail(r.where, shown + " has no " + r.typeName + " component");
            }
            Fail(r.where, shown + " has no " + held + " component");
        }
        if (matches.size() > 1)
            Fail(r.where, shown + " has " + std::to_string(matches.size()) + " " + held +
                              " components; name one with {\"object\": path, \"type\": T}");
        r.field.set(r.field.ref, matches.front());
    }

    AssetLibrary& assets_;
    const AssetRoot& root_;
    const ReadProgress& progress_;
    std::vector<std::unique_ptr<Document>> docs_;
    std::vector<PendingFields> pending_;
    std::vector<Checked> checked_;
    std::vector<PendingRef> refs_;
    std::map<std::string, Template> templates_;
    std::vector<std::string> templateOrder_;
    Document* current_ = nullptr;
};

}  // namespace

PreparedScene ReadScene(AssetLibrary& assets, std::string_view sceneName,
                        const ReadProgress& progress) {
    return Reader(assets, progress).Read(sceneName, nullptr);
}

PreparedScene ReadSceneText(AssetLibrary& assets, std::string_view sceneName, std::string_view text,
                            const ReadProgress& progress) {
    const std::string copy(text);
    return Reader(assets, progress).Read(sceneName, &copy);
}

}  // namespace teller
