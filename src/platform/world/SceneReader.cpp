/*
 * Builds a scene's objects, components and templates from JSON and stops at the first fault with
 * its file, object and field. The work runs in passes: object trees are built while component
 * fields are queued, then the queued fields are read, then references are resolved, then
 * components are validated. The order matters, since a reference may name an object built later
 * and reading a field may bring in another template with fields of its own. The queues hold raw
 * pointers to JSON, documents and components, which therefore must keep their addresses until the
 * read ends.
 */
#include "platform/world/SceneReader.h"

#include <algorithm>
#include <deque>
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

// One fault ends the whole read: the throw unwinds the Reader, which frees the objects built so
// far.
[[noreturn]] void Fail(const DataLocation& where, std::string what) {
    throw DataError(where, std::move(what));
}

// Words a wrong value for a message as its kind and a snippet of it; for null the kind already
// says everything.
std::string Found(const json& value) {
    return JsonKindName(value) + (value.is_null() ? "" : " " + JsonSnippet(value));
}

// Each name of the scene's list under `key` with its place in the file ("installers[2]"); a list
// that is not an array fails at the key, an entry that is not a string (`what`) at the entry.
template <class UseName>
void ForEachSceneListName(const json& list, const std::string& file, const std::string& key,
                          const char* what, UseName&& use) {
    if (!list.is_array())
        Fail({file, {}, key}, "expected an array, found " + Found(list));
    for (std::size_t i = 0; i < list.size(); ++i) {
        const DataLocation where{file, {}, key + "[" + std::to_string(i) + "]"};
        if (!list[i].is_string())
            Fail(where, std::string("expected ") + what + ", found " + Found(list[i]));
        use(list[i].get<std::string>(), where);
    }
}

// One file being read: the scene, one template, or one placed instance of a template (whose
// paths start at the instance's root, called by the template's name).
struct Document {
    std::string file;
    // Filled for the scene alone. A template's JSON stays in the Reader's sources_, where all its
    // placements share it.
    json root;
    bool isTemplate = false;
    std::vector<GameObject*> tops;  // what object paths start from
    std::string rootAlias;          // for an instance: the name its paths give its root
};

// A component's fields waiting to be read. `fields` points into the scene's JSON, a template's
// source or ownedFields_; `doc` is the document in which the object paths among them are looked
// up.
struct PendingFields {
    Component* component;
    const json* fields;
    DataLocation where;
    Document* doc;
};

// A reference waiting until all objects exist. Resolve writes the target through `field.ref`, so
// the field must still be in the same place then; a list read a second time in between would break
// that.
struct PendingRef {
    RefField field;
    DataLocation where;
    Document* doc;
    enum class Form { Path, Template } form;
    std::string path;      // object path, or template name
    std::string typeName;  // a component type named explicitly, else empty
};

// The type name shown in messages: the one the field gives, or else a readable form of its C++
// type.
std::string HeldTypeName(const RefField& field) {
    return field.typeName.empty() ? di::ReadableTypeName(*field.type) : std::string(field.typeName);
}

// Good for one Read: the queues are not emptied afterwards and the templates are moved out into
// the result.
class Reader final : public FieldReadContext {
public:
    Reader(AssetLibrary& assets, const ReadProgress& progress)
        : assets_(assets), root_(assets.root()), progress_(progress) {}

    // A `text` that is not null takes the place of the scene's own file; templates and assets are
    // still read from the asset root.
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
        // The document itself lives on the heap, so this reference holds when docs_ grows with
        // each template met.
        Document& scene = *doc;
        docs_.push_back(std::move(doc));

        const json& j = scene.root;
        if (!j.is_object())
            Fail({scene.file, {}, {}}, "expected a scene object, found " + Found(j));
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            // A misspelt key such as "object" for "objects" fails here instead of quietly giving a
            // scene without objects.
            if (key != "name" && key != "templates" && key != "installers" && key != "objects")
                Fail({scene.file, {}, key},
                     "unknown key (a scene has name, templates, installers, objects)");
        }
        // The name may be left out, but one that is given must match the file's, since scenes are
        // asked for by file name.
        if (auto it = j.find("name"); it != j.end() && (!it->is_string() || *it != out.name))
            Fail({scene.file, {}, "name"},
                 "the scene is named by its file, \"" + out.name + "\"; found " + Found(*it));
        if (auto it = j.find("installers"); it != j.end())
            ForEachSceneListName(*it, scene.file, "installers", "an installer name",
                                 [&out](const std::string& name, const DataLocation& where) {
                                     if (!di::InstallerRegistry::Instance().Contains(name))
                                         Fail(where, "unknown installer \"" + name + "\"");
                                     // Its bindings would be made twice, which wiring refuses only
                                     // once loaded.
                                     if (std::find(out.installers.begin(), out.installers.end(),
                                                   name) != out.installers.end())
                                         Fail(where, "installer \"" + name + "\" is listed twice");
                                     out.installers.push_back(name);
                                 });
        if (auto it = j.find("objects"); it != j.end()) {
            if (!it->is_array())
                Fail({scene.file, {}, "objects"}, "expected an array, found " + Found(*it));
            for (const json& o : *it) {
                out.roots.push_back(Build(o, scene, "", {}));
                // References are looked up from these tops only after the whole list is built, so
                // an object may refer to one that comes later in the file.
                scene.tops.push_back(out.roots.back().get());
            }
        }
        // Listing a template brings it into the result even when no field refers to it. One that
        // is both listed and referred to is still built once.
        if (auto it = j.find("templates"); it != j.end())
            ForEachSceneListName(*it, scene.file, "templates", "a template name",
                                 [this](const std::string& name, const DataLocation& where) {
                                     RequireTemplate(name, where);
                                 });

        // Templates found while reading fields join the list as they are met.
        for (std::size_t i = 0; i < pending_.size(); ++i) {
            // A copy, because reading these fields may build a template whose components are
            // appended to pending_, and a reference into the vector would dangle once it
            // reallocates.
            const PendingFields p = pending_[i];
            current_ = p.doc;
            ReadFields(
                *p.fields, [&](Fields& f) { p.component->Reflect(f); }, *this, p.where);
            // The share can fall when the queue grows: 1 of 2 gives 0.475, and if the second
            // component brings in six more, 2 of 8 gives 0.3125. A receiver that wants a rising
            // value has to keep the highest one itself.
            Report(0.15f + 0.65f * static_cast<float>(i + 1) / static_cast<float>(pending_.size()));
        }
        // By now no fields are left to read, so every document's objects and every template that
        // is referred to exist.
        for (const PendingRef& r : refs_)
            Resolve(r);
        // Runs after the references are set, so a component's Validate sees its fields as they
        // will be in the scene.
        for (const Checked& c : checked_)
            Validate(c);
        Report(0.9f);

        // Only ownership moves here. The objects stay where they are on the heap, so references
        // already resolved to a template remain valid.
        for (auto& t : templateOrder_)
            out.templates.push_back(std::move(templates_[t].root));
        return out;
    }

    // FieldReadContext
    void ReadRef(const json& value, const RefField& field, const DataLocation& where) override {
        static constexpr std::string_view kForms =
            "a reference: an object path, {\"object\": path, \"type\": T} or {\"template\": name}";
        // The document is noted now, since current_ will have moved on to others by the time
        // Resolve runs.
        PendingRef ref{field, where, current_, PendingRef::Form::Path, {}, {}};
        if (value.is_string()) {
            ref.path = value.get<std::string>();
        } else if (value.is_object() && value.size() == 1 && value.contains("template") &&
                   value["template"].is_string()) {
            ref.form = PendingRef::Form::Template;
            ref.path = value["template"].get<std::string>();
            // Builds the template at once if it is new and puts its components at the end of
            // pending_, where the loop in Read reaches them later.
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
            // The library knows only the asset, so its error is thrown again with the place of the
            // field that asked for it.
            Fail(where, e.what());
        }
        // Set only after the load has succeeded, so the path and the data in the handle belong
        // together.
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
        // The callback may be empty, when nobody follows the progress.
        if (progress_)
            progress_(value);
    }

    // Returns the one kept copy of a template, building it on first use. It is separate from the
    // instances placed in the scene, which BuildInstance builds afresh each time, though both
    // start from the same parsed source.
    GameObject* RequireTemplate(const std::string& name, const DataLocation& where) {
        if (auto it = templates_.find(name); it != templates_.end())
            return it->second.object;
        const Source& source = TemplateSource(name, where);
        auto doc = std::make_unique<Document>();
        doc->file = source.file;
        doc->isTemplate = true;
        Document& d = *doc;
        docs_.push_back(std::move(doc));
        // This can be called in the middle of reading a component's fields. Build changes
        // current_, and without putting it back the component's remaining references would be
        // looked up in the template.
        Document* outer = current_;
        placing_.push_back(name);
        auto root = Build(source.root, d, "", name);
        placing_.pop_back();
        current_ = outer;
        GameObject* object = root.get();
        d.tops.push_back(object);
        // Entered only after Build, yet a template that refers to itself finds its entry, because
        // its fields wait in pending_ and are not read during Build.
        templates_[name] = Template{std::move(root), object};
        templateOrder_.push_back(name);
        return object;
    }

    struct Source {
        std::string file;
        json root;
    };

    // A template's file, read and parsed once however often it is placed.
    const Source& TemplateSource(const std::string& name, const DataLocation& where) {
        if (auto it = sources_.find(name); it != sources_.end())
            return it->second;
        if (!IsSafeName(name))
            Fail(where, "\"" + name + "\" is not a template name");
        const std::string relative = AssetRoot::TemplatePath(name);
        Source source;
        source.file = root_.Display(relative);
        std::error_code ec;
        // Asked before reading, so that a missing template is reported where it is used. With the
        // error code the check does not throw, and a path that cannot be examined counts as
        // missing.
        if (!std::filesystem::is_regular_file(root_.File(relative), ec))
            Fail(where, "missing template \"" + name + "\" (no file " + source.file + ")");
        source.root = ParseJson(ReadTextFile(root_.File(relative), source.file), source.file);
        // A map keeps its elements in place, so the returned reference stays good while templates
        // nested in this one are added during its Build.
        return sources_.emplace(name, std::move(source)).first->second;
    }

    // One object and its subtree. `parentPath` is empty for a top object; `templateName` is set
    // for a template's root, whose name defaults to it; `instanceName` renames that root where
    // an instance places it.
    std::unique_ptr<GameObject> Build(const json& j, Document& doc, const std::string& parentPath,
                                      const std::string& templateName,
                                      const std::string& instanceName = {}) {
        const DataLocation at{doc.file, parentPath, {}};
        if (!j.is_object())
            Fail(at, "expected an object, found " + Found(j));
        // Not taken for a template's root. An "instance" key there falls through to the loop below
        // and is refused as unknown.
        if (templateName.empty() && j.contains("instance"))
            return BuildInstance(j, doc, parentPath);
        std::string name = NameOf(j, {doc.file, parentPath, "name"}, templateName);
        if (templateName.empty() && !j.contains("name"))
            Fail(at, "an object needs a \"name\"");
        // Checked before an instance's name is put in, so it is the name in the template's file
        // that must match.
        if (!templateName.empty() && name != templateName)
            Fail({doc.file, parentPath, "name"}, "a template's root is named by its file, \"" +
                                                     templateName + "\"; found \"" + name + "\"");
        // A slash separates the names in object paths, so an object with one in its name could not
        // be reached by any path.
        if (name.empty() || name.find('/') != std::string::npos)
            Fail({doc.file, parentPath, "name"},
                 "\"" + name + "\" is not an object name (empty or with '/')");
        // From here on paths use the instance's name. Errors inside a placed template therefore
        // show the template's file together with the object's place in the scene.
        if (!instanceName.empty())
            name = instanceName;
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto object = std::make_unique<GameObject>(name);
        current_ = &doc;

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const json& v = it.value();
            const DataLocation where{doc.file, path, key};
            if (key == "name") {
            } else if (ReadTransformKey(key, v, *object, where)) {
            } else if (key == "components") {
                if (!v.is_array())
                    Fail(where, "expected an array, found " + Found(v));
                for (std::size_t i = 0; i < v.size(); ++i)
                    AddComponent(v[i], *object, doc, path, i);
            } else if (key == "children") {
                if (!v.is_array())
                    Fail(where, "expected an array, found " + Found(v));
                for (const json& child : v) {
                    // The child is complete with its own subtree before it is adopted, and the
                    // children keep the order of the file.
                    object->AdoptChild(Build(child, doc, path, {}));
                    current_ = &doc;
                }
            } else {
                Fail(where,
                     "unknown key (an object has name, active, position, rotation, scale, "
                     "components, children; or instance, overrides)");
            }
        }
        return object;
    }

    // The object's "name" (a string, not too long for the paths) or, when it has none, `otherwise`.
    static std::string NameOf(const json& j, const DataLocation& where, std::string otherwise) {
        const auto it = j.find("name");
        if (it == j.end())
            return otherwise;
        if (!it->is_string())
            Fail(where, "expected a string, found " + Found(*it));
        std::string name = it->get<std::string>();
        if (name.size() > kMaxObjectNameBytes)
            Fail(where, "a name of at most " + std::to_string(kMaxObjectNameBytes) +
                            " bytes is expected, found " + std::to_string(name.size()));
        return name;
    }

    // An object's own keys that an instance and its overrides may also set; false for others.
    bool ReadTransformKey(const std::string& key, const json& v, GameObject& object,
                          const DataLocation& where) {
        if (key == "active") {
            if (!v.is_boolean())
                Fail(where, "expected true or false, found " + Found(v));
            object.SetActive(v.get<bool>());
        } else if (key == "position") {
            Vec3 p;
            ReadFieldValue(v, MakeFieldRef(p), *this, where);
            object.transform().SetLocalPosition(p);
        } else if (key == "rotation") {
            Quat q;
            ReadFieldValue(v, MakeFieldRef(q), *this, where);
            object.transform().SetLocalRotation(q);
        } else if (key == "scale") {
            Vec3 s;
            // A single number scales all axes alike: 2 means (2, 2, 2).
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
            object.transform().SetLocalScale(s);
        } else {
            return false;
        }
        return true;
    }

    // A placed template: its objects, built afresh, under the instance's name and transform,
    // then the instance's overrides on top.
    std::unique_ptr<GameObject> BuildInstance(const json& j, Document& doc,
                                              const std::string& parentPath) {
        const DataLocation at{doc.file, parentPath, "instance"};
        const json& named = j["instance"];
        if (!named.is_string())
            Fail(at, "expected a template name, found " + Found(named));
        const std::string templateName = named.get<std::string>();
        // placing_ holds the templates whose Build is under way. If A places B and B places A
        // again, it holds A and B, and the message reads A -> B -> A. Without the check the two
        // would build each other without end.
        if (std::find(placing_.begin(), placing_.end(), templateName) != placing_.end()) {
            std::string cycle;
            for (const std::string& t : placing_)
                cycle += t + " -> ";
            Fail(at, "templates place each other in a cycle: " + cycle + templateName);
        }
        const std::string name = NameOf(j, {doc.file, parentPath, "name"}, templateName);
        if (name.empty() || name.find('/') != std::string::npos)
            Fail({doc.file, parentPath, "name"},
                 "\"" + name + "\" is not an object name (empty or with '/')");
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

        const Source& source = TemplateSource(templateName, at);
        // Each placement has its own document, so an object path in a template leads to the
        // objects of that one instance and not to those of another.
        auto placed = std::make_unique<Document>();
        placed->file = source.file;
        placed->isTemplate = true;
        // References inside the template still begin with its own name. If template Door is placed
        // as FrontDoor, its path "Door/Handle" must find the handle under FrontDoor.
        placed->rootAlias = templateName;
        Document& inner = *placed;
        docs_.push_back(std::move(placed));
        placing_.push_back(templateName);
        auto object = Build(source.root, inner, parentPath, templateName, name);
        placing_.pop_back();
        inner.tops.push_back(object.get());
        // Build left current_ at the template's document; the instance's own keys and overrides
        // belong to the file that places it.
        current_ = &doc;

        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const DataLocation where{doc.file, path, key};
            if (key == "name" || key == "instance") {
            } else if (ReadTransformKey(key, it.value(), *object, where)) {
            } else if (key == "overrides") {
                if (!it->is_array())
                    Fail(where, "expected an array, found " + Found(*it));
                // The whole subtree exists by now, nested instances included, so an override can
                // reach objects inside those too, by the names they were placed under.
                for (std::size_t i = 0; i < it->size(); ++i)
                    Override((*it)[i], *object, doc, path, i);
            } else {
                Fail(where,
                     "unknown key (an instance has instance, name, active, position, rotation, "
                     "scale, overrides)");
            }
        }
        return object;
    }

    // One override of an instance: an object's own keys, or one component's fields, which
    // replace the template's values of those fields whole. Its references are the instancing
    // file's.
    void Override(const json& o, GameObject& instance, Document& doc, const std::string& path,
                  std::size_t index) {
        const DataLocation at{doc.file, path, "overrides[" + std::to_string(index) + "]"};
        if (!o.is_object())
            Fail(at, "expected an override object, found " + Found(o));
        std::string relative;
        if (auto it = o.find("object"); it != o.end()) {
            if (!it->is_string())
                Fail(at, "object: expected a path inside the instance, found " + Found(*it));
            relative = it->get<std::string>();
        }
        GameObject* target = &instance;
        std::size_t start = 0;
        // Walks down one name at a time: "Arm/Hand" first finds the child Arm of the instance,
        // then Hand below it. An empty or absent path leaves the target at the instance's root.
        // Two children with the same name fail, as nothing tells which is meant.
        while (start < relative.size()) {
            const std::size_t slash = relative.find('/', start);
            const std::string name = relative.substr(start, slash - start);
            GameObject* next = nullptr;
            for (const auto& child : target->children()) {
                if (child->name() != name)
                    continue;
                if (next)
                    Fail(at, "override is ambiguous: two objects at \"" + relative + "\"");
                next = child.get();
            }
            if (!next)
                Fail(at, "override points nowhere: no object \"" + relative + "\" in the instance");
            target = next;
            start = slash == std::string::npos ? relative.size() : slash + 1;
        }
        const std::string targetPath = relative.empty() ? path : path + "/" + relative;
        const auto type = o.find("type");
        // Without a "type" the override is about the object itself, and every key but "object"
        // must be one that ReadTransformKey takes.
        if (type == o.end()) {
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.key() == "object")
                    continue;
                if (!ReadTransformKey(it.key(), it.value(), *target,
                                      {doc.file, targetPath, it.key()}))
                    Fail({doc.file, targetPath, it.key()},
                         "unknown key (an override has object and active, position, rotation, "
                         "scale; or object, type, enabled, fields)");
            }
            return;
        }
        if (!type->is_string())
            Fail(at, "type: expected a component type name, found " + Found(*type));
        const std::string& typeName = type->get_ref<const std::string&>();
        // The type name must match exactly and only once on the object, because an override has no
        // means to choose between two components of the same type.
        std::vector<Component*> matches;
        for (const auto& c : target->components())
            if (c->TypeName() == typeName)
                matches.push_back(c.get());
        if (matches.empty())
            Fail({doc.file, targetPath, {}},
                 "override of a component the object does not have: " + typeName);
        if (matches.size() > 1)
            Fail({doc.file, targetPath, {}},
                 "override is ambiguous: " + std::to_string(matches.size()) + " " + typeName +
                     " components on the object");
        Component& c = *matches.front();
        const DataLocation where{doc.file, targetPath, typeName};
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key() == "object" || it.key() == "type") {
            } else if (it.key() == "enabled") {
                if (!it->is_boolean())
                    Fail(at, "enabled: expected true or false, found " + Found(*it));
                c.SetEnabled(it->get<bool>());
            } else if (it.key() == "fields") {
                if (!it->is_object())
                    Fail(where, "expected an object of fields, found " + Found(*it));
                // The template's values of these fields are not read at all: a field read twice
                // would leave references pointing into a list that the second read replaced.
                for (PendingFields& p : pending_) {
                    if (p.component != &c || !p.fields->is_object())
                        continue;
                    // Works on a copy, since the original JSON is the shared source from which
                    // other instances of the template are built.
                    json kept = *p.fields;
                    for (auto f = it->begin(); f != it->end(); ++f)
                        kept.erase(f.key());
                    p.fields = &ownedFields_.emplace_back(std::move(kept));
                }
                // Queued with the placing file's document, so an object path in an override starts
                // from that file's tops and may lead outside the instance.
                pending_.push_back({&c, &it.value(), where, &doc});
            } else {
                Fail(at, "unknown key \"" + it.key() +
                             "\" (a component override has object, type, enabled, fields)");
            }
        }
    }

    // Creates one component and attaches it to its object. Its fields are only queued, since they
    // may refer to objects or templates that are not built yet, and Override may still replace
    // some of them.
    void AddComponent(const json& j, GameObject& object, Document& doc, const std::string& path,
                      std::size_t index) {
        const DataLocation at{doc.file, path, "components[" + std::to_string(index) + "]"};
        if (!j.is_object())
            Fail(at, "expected a component object, found " + Found(j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string())
            Fail(at, "a component needs a \"type\" name");
        const std::string& typeName = type->get_ref<const std::string&>();
        // Finds only types registered by name with the ComponentRegistry; any other name is a
        // fault in the data.
        const ComponentType* registered = ComponentRegistry::Instance().Find(typeName);
        if (!registered)
            Fail({doc.file, path, {}}, "unknown component type \"" + typeName + "\"");
        const DataLocation where{doc.file, path, typeName};
        bool enabled = true;
        const json* fields = nullptr;
        // All keys are gone through before the component is created, so an unknown key or a bad
        // "enabled" fails without one.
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
        // Noted even when there is no "fields" block, so that a component which needs a value is
        // checked when nothing was given at all.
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
        // Only the first of the component's errors is reported. Its field is joined to the type
        // name: an error on speed in a Door component is placed at "Door.speed".
        const FieldErrors::Entry& first = errors.entries().front();
        // An empty field: the fault is of the component as a whole (a part its object lacks).
        const std::string field =
            first.field.empty() ? c.where.field : c.where.field + "." + first.field;
        Fail({c.where.file, c.where.object, field}, first.what);
    }

    // Every object of the document at a path; more than one when names repeat.
    static std::vector<GameObject*> FindAll(const Document& doc, std::string_view path) {
        // Holds all objects matching the path so far. For "A/B" with two tops named A, both are
        // kept in the first round and the B children of both are gathered in the second, so the
        // caller can tell a missing object from an ambiguous path.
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
                    if ((doc.rootAlias.empty() ? top->name() : doc.rootAlias) == name)
                        next.push_back(top);
            } else {
                for (GameObject* o : at)
                    for (const auto& child : o->children())
                        if (child->name() == name)
                            next.push_back(child.get());
            }
            at.swap(next);
            first = false;
            // An empty path ends here in the first round without a match, because no object has an
            // empty name.
            if (at.empty() || slash == std::string_view::npos)
                return at;
            start = slash + 1;
        }
    }

    // Finds the target of one queued reference and writes it into the field. The target must be
    // unique: no match and several matches both fail, so a field never gets one of several
    // candidates by chance.
    void Resolve(const PendingRef& r) {
        GameObject* target = nullptr;
        std::string shown;
        if (r.form == PendingRef::Form::Template) {
            // The entry is sure to exist, as ReadRef called RequireTemplate for this name before
            // it queued the reference.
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
            // A type named in the file narrows the choice first, but the component must still be
            // one the field accepts.
            if (!r.typeName.empty() && c->TypeName() != r.typeName)
                continue;
            if (r.field.accepts(c.get()))
                matches.push_back(c.get());
        }
        if (matches.empty()) {
            // The messages tell two cases apart: the named component is on the object but does not
            // fit the field, or it is not there at all.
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
        // With two fitting components of different types the short form, a plain path, is not
        // enough, and the file has to name the type.
        if (matches.size() > 1)
            Fail(r.where, shown + " has " + std::to_string(matches.size()) + " " + held +
                              " components; name one with {\"object\": path, \"type\": T}");
        r.field.set(r.field.ref, matches.front());
    }

    AssetLibrary& assets_;
    const AssetRoot& root_;
    // A reference to the caller's callback, so a Reader must not outlive the call that made it;
    // ReadScene and ReadSceneText use a temporary one.
    const ReadProgress& progress_;
    // Held by pointer, because the queues, the references and current_ point to documents while
    // more are added.
    std::vector<std::unique_ptr<Document>> docs_;
    std::vector<PendingFields> pending_;
    std::vector<Checked> checked_;
    std::vector<PendingRef> refs_;
    std::map<std::string, Template> templates_;
    // The order in which templates were first needed, which the map's sorting by name would lose;
    // the result lists them this way.
    std::vector<std::string> templateOrder_;
    std::map<std::string, Source> sources_;
    std::vector<std::string> placing_;  // the templates being placed, outermost first
    // A deque, since adding at its end leaves earlier elements where they are, and pending_ points
    // to them.
    std::deque<json> ownedFields_;      // template fields less what overrides replace
    // The document whose values are being read. ReadRef gets no document passed to it and takes it
    // from here, so whoever changes it has to set it back.
    Document* current_ = nullptr;
};

// Adds the names of the templates placed in this subtree to `out`, each once and in the order met.
// It does not open the templates, so what they place in turn has to be asked of their own files.
void CollectPlaced(const json& object, std::vector<std::string>& out) {
    if (!object.is_object())
        return;
    if (const auto it = object.find("instance"); it != object.end()) {
        if (it->is_string() &&
            std::find(out.begin(), out.end(), it->get<std::string>()) == out.end())
            out.push_back(it->get<std::string>());
        // An instance has no "children" key of its own, so there is nothing further to look
        // through.
        return;
    }
    if (const auto it = object.find("children"); it != object.end() && it->is_array())
        for (const json& child : *it)
            CollectPlaced(child, out);
}

}  // namespace

// Works on bare JSON and passes over values of the wrong kind without an error; the full read is
// what reports those. An "objects" key marks the file as a scene.
std::vector<std::string> PlacedTemplates(const nlohmann::json& file) {
    std::vector<std::string> out;
    if (!file.is_object())
        return out;
    if (const auto it = file.find("objects"); it != file.end()) {
        if (it->is_array())
            for (const json& o : *it)
                CollectPlaced(o, out);
        return out;
    }
    // A template: the root is an object, never an instance itself.
    if (const auto it = file.find("children"); it != file.end() && it->is_array())
        for (const json& child : *it)
            CollectPlaced(child, out);
    return out;
}

PreparedScene ReadScene(AssetLibrary& assets, std::string_view sceneName,
                        const ReadProgress& progress) {
    return Reader(assets, progress).Read(sceneName, nullptr);
}

PreparedScene ReadSceneText(AssetLibrary& assets, std::string_view sceneName, std::string_view text,
                            const ReadProgress& progress) {
    // Read takes a pointer to a string, so the view is copied into one that lasts for the whole
    // call.
    const std::string copy(text);
    return Reader(assets, progress).Read(sceneName, &copy);
}

}  // namespace teller
