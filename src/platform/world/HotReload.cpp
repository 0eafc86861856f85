/*
 * Watches the asset folder and carries edited files into the running game. OnUpdate and CheckNow
 * run Scan, which passes files with a new timestamp to Changed; scene and template files go to
 * ReloadSceneData, the rest to the asset library. Scene data is applied as a difference: lastGood_
 * holds expanded JSON from the previous read, and Applier walks it beside the new JSON and the
 * live objects. An edit that cannot be applied this way raises NeedsRestart. OnSceneActivated has
 * to fill lastGood_ and uses_ beforehand, because edits are matched against them.
 */
#include "platform/world/HotReload.h"

#include <fstream>
#include <iterator>
#include <set>
#include <system_error>

#include "platform/reflect/DataError.h"
#include "platform/reflect/FieldJson.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/AssetRoot.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/SceneManager.h"
#include "platform/world/SceneReader.h"

namespace teller {

namespace {

using nlohmann::json;

// Each scan walks the whole asset folder, so the pause keeps that cost off most frames.
constexpr double kScanSeconds = 0.5;

// An edit the running game cannot take: it needs the scene built anew.
struct NeedsRestart {
    // Shown in brackets at the end of the report made by ReloadSceneData.
    std::string why;
};

// Values read into live fields: assets through the library, references not at all.
class LiveContext final : public FieldReadContext {
public:
    explicit LiveContext(AssetLibrary& assets) : assets_(assets) {}
    // Reached only for a reference that was edited, because Components passes on changed fields
    // alone; untouched references stay bound as they are.
    void ReadRef(const json&, const RefField&, const DataLocation& where) override {
        throw NeedsRestart{where.object + " " + where.field + ": a reference changed"};
    }
    void ReadAsset(const json& value, const AssetField& field, const DataLocation& where) override {
        if (!value.is_string())
            throw DataError(where, "an asset path is a string");
        const std::string path = value.get<std::string>();
        // Load comes before either member is written to the handle's path, so if it throws, the
        // path still names the old asset.
        field.handle->data = assets_.Load(field.kind, *field.type, path);
        field.handle->path = path;
    }
    json ReadCurveFile(const std::string& path, const DataLocation&) override {
        return assets_.ReadJson(path);
    }

private:
    AssetLibrary& assets_;
};

// Compares two versions of the JSON and writes the differences into the live objects as it meets
// them. There is no undo: values set before a NeedsRestart or a DataError stay set.
class Applier {
public:
    Applier(AssetLibrary& assets, std::string file) : context_(assets), file_(std::move(file)) {}

    // `before` and `after` describe `live`: the same object in the last good and the new file.
    void Object(GameObject& live, const json& before, const json& after) {
        const DataLocation where{file_, live.Path(), {}};
        // A missing key reads as null, so adding or removing an instance counts as a difference
        // just like naming another template.
        if (before.value("instance", json()) != after.value("instance", json()))
            throw NeedsRestart{live.Path() + ": another template is placed"};
        if (before.value("active", true) != after.value("active", true)) {
            live.SetActive(after.value("active", true));
            ++applied;
        }
        Transform& t = live.transform();
        // A transform key taken out of the file is a difference too, and reads as its default:
        // deleting "position" puts the object at (0, 0, 0) in its parent. Component fields have no
        // such default here and ask for a restart instead.
        if (Differs(before, after, "position")) {
            Vec3 p{0};
            ReadFieldValue(after.value("position", json::array({0, 0, 0})), MakeFieldRef(p),
                           context_, where);
            t.SetLocalPosition(p);
        }
        if (Differs(before, after, "rotation")) {
            Quat q = math::kIdentity;
            ReadFieldValue(after.value("rotation", json::array({0, 0, 0})), MakeFieldRef(q),
                           context_, where);
            t.SetLocalRotation(q);
        }
        if (Differs(before, after, "scale")) {
            Vec3 scale{1};
            ReadFieldValue(after.value("scale", json::array({1, 1, 1})), MakeFieldRef(scale),
                           context_, where);
            t.SetLocalScale(scale);
        }
        Components(live, before.value("components", json::array()),
                   after.value("components", json::array()));
        Children(live, before.value("children", json::array()),
                 after.value("children", json::array()));
    }

    // Trees placed side by side: the scene's roots, or an object's children.
    template <class List>
    void Trees(const List& live, const json& before, const json& after, const std::string& at) {
        // The two files are compared index by index, but the live object is looked up by name, so
        // objects the game has added under other names since loading do not disturb the match.
        if (before.size() != after.size())
            throw NeedsRestart{at + ": objects were added or removed"};
        for (std::size_t i = 0; i < after.size(); ++i) {
            const std::string name = after[i].value("name", "");
            if (before[i].value("name", "") != name)
                throw NeedsRestart{at + ": an object was renamed or moved"};
            GameObject* found = nullptr;
            for (const auto& o : live)
                if (o->name() == name) {
                    found = o.get();
                    break;
                }
            if (!found)
                throw NeedsRestart{at + "/" + name + ": not in the running scene"};
            Object(*found, before[i], after[i]);
        }
    }

    // The number of values changed so far, added to the total that ReloadSceneData reports.
    int applied = 0;

private:
    // Also counts the difference in `applied`, so call it once per key and only where the new
    // value is then written.
    bool Differs(const json& before, const json& after, const char* key) {
        if (before.value(key, json()) == after.value(key, json()))
            return false;
        ++applied;
        return true;
    }

    void Components(GameObject& live, const json& before, const json& after) {
        if (before.size() != after.size())
            throw NeedsRestart{live.Path() + ": components were added or removed"};
        std::map<std::string, int> seen;
        for (std::size_t i = 0; i < after.size(); ++i) {
            const std::string type = after[i].value("type", "");
            if (before[i].value("type", "") != type)
                throw NeedsRestart{live.Path() + ": a component changed its type"};
            // Components of one type are told apart by their order. With types A, B, A in the
            // file, the last entry gets nth = 1 and so finds the second A on the live object. The
            // type test stands before count++ so that other types do not advance the count.
            const int nth = seen[type]++;
            Component* component = nullptr;
            int count = 0;
            for (const auto& c : live.components())
                if (c->TypeName() == type && count++ == nth) {
                    component = c.get();
                    break;
                }
            if (!component)
                throw NeedsRestart{live.Path() + ": no " + type + " on the running object"};
            const json was = before[i].value("fields", json::object());
            const json now = after[i].value("fields", json::object());
            // Only added or altered fields are collected, so a field the game has changed at run
            // time keeps its value unless its own entry in the file was edited.
            json changed = json::object();
            for (const auto& [key, value] : now.items())
                if (!was.contains(key) || was[key] != value)
                    changed[key] = value;
            for (const auto& [key, value] : was.items())
                if (!now.contains(key))
                    throw NeedsRestart{live.Path() + " " + type + "." + key +
                                       ": a value was taken out (its default is not known here)"};
            if (after[i].value("enabled", true) != before[i].value("enabled", true)) {
                component->SetEnabled(after[i].value("enabled", true));
                ++applied;
            }
            if (changed.empty())
                continue;
            // Reflect visits the component's fields by name, which lets the same listing that
            // describes the component also receive the new values.
            ReadFields(changed, [component](Fields& f) { component->Reflect(f); }, context_,
                       {file_, live.Path(), type});
            applied += static_cast<int>(changed.size());
        }
    }

    void Children(GameObject& live, const json& before, const json& after) {
        Trees(live.children(), before, after, live.Path());
    }

    LiveContext context_;
    std::string file_;
};

// A file that cannot be opened gives an empty string, which json::parse then rejects with an
// exception.
std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

bool EndsWith(const std::string& text, std::string_view end) {
    // The length is tested first, as the subtraction would wrap around for a text shorter than the
    // ending.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The keys that a placed instance, or an override without a type, may set on an object directly.
// The name is handled apart because it has a fallback.
const char* const kTransformKeys[] = {"active", "position", "rotation", "scale"};

// Returns a pointer into the given tree, so the caller edits the child in place; null when no
// child has that name.
json* ChildNamed(json& object, const std::string& name) {
    if (auto it = object.find("children"); it != object.end() && it->is_array())
        for (json& child : *it)
            if (child.value("name", "") == name)
                return &child;
    return nullptr;
}

// A scene or template file with every placed template written out in place: the template's
// objects under the instance's name and transform, its overrides merged in. `used` gets each
// template file read. The file was read whole by the loader just before, so its form is sound.
json Expanded(const json& object, const AssetRoot& root, std::set<std::string>& used,
              int depth = 0) {
    // Depth grows with each nested list of objects as well as with each template, so the limit
    // covers both together. A template that places itself ends here instead of recursing without
    // end.
    if (depth > 64)
        throw NeedsRestart{"templates nest too deep"};
    if (!object.is_object())
        return object;
    json out;
    if (const auto placed = object.find("instance"); placed != object.end()) {
        const std::string name = placed->get<std::string>();
        const std::string relative = AssetRoot::TemplatePath(name);
        used.insert(relative);
        // The template is expanded completely first, its own nested overrides included, so the
        // overrides applied below are the outer ones and win. Passing `used` along records the
        // templates placed inside it as well.
        out = Expanded(json::parse(ReadFile(root.File(relative))), root, used, depth + 1);
        out["name"] = object.value("name", name);
        // Written after the expansion so that it names the template placed here, even if that
        // template's root is itself an instance. Applier::Object compares this key to notice a
        // swapped template.
        out["instance"] = name;
        for (const char* key : kTransformKeys)
            if (object.contains(key))
                out[key] = object[key];
        const auto overrides = object.find("overrides");
        if (overrides == object.end())
            return out;
        for (const json& o : *overrides) {
            json* target = &out;
            const std::string path = o.value("object", "");
            // Follows the path one name at a time. For "Panel/Icon" the slash is at 5, giving
            // "Panel"; start becomes 6, no further slash is found, min gives 10 and the name is
            // "Icon"; start becomes 11 and the loop ends. An empty path leaves the target at the
            // instance's root.
            for (std::size_t start = 0; target && start < path.size();) {
                const std::size_t slash = std::min(path.find('/', start), path.size());
                target = ChildNamed(*target, path.substr(start, slash - start));
                start = slash + 1;
            }
            if (!target)
                throw NeedsRestart{out["name"].get<std::string>() + ": an override points nowhere"};
            // Without a type the override is meant for the object itself, not for one of its
            // components.
            if (!o.contains("type")) {
                for (const char* key : kTransformKeys)
                    if (o.contains(key))
                        (*target)[key] = o[key];
                continue;
            }
            const auto components = target->find("components");
            if (components == target->end())
                continue;
            for (json& c : *components) {
                if (c.value("type", "") != o["type"])
                    continue;
                if (o.contains("enabled"))
                    c["enabled"] = o["enabled"];
                // Fields are merged key by key, so those the override does not mention keep the
                // template's value.
                if (const auto fields = o.find("fields"); fields != o.end())
                    for (auto f = fields->begin(); f != fields->end(); ++f)
                        c["fields"][f.key()] = f.value();
            }
        }
        return out;
    }
    out = object;
    // Scene files list their top objects under "objects", while objects nest under "children"; the
    // same step serves both.
    for (const char* list : {"objects", "children"})
        if (auto it = out.find(list); it != out.end() && it->is_array())
            for (json& child : *it)
                child = Expanded(child, root, used, depth + 1);
    return out;
}

}  // namespace

HotReload::HotReload(Engine& engine, SceneManager& scenes) : engine_(engine), scenes_(scenes) {
    // Records the present timestamps without reporting, so that files already there are not taken
    // for edits by the first real scan.
    Scan(false);
}

void HotReload::OnSceneActivated(Engine&, Scene& scene) {
    // The files as the new scene was built from them: an edit is compared with these.
    lastGood_.clear();
    uses_.clear();
    // A file that fails to read leaves no entry in lastGood_, and a later edit to it is then
    // answered with a request to restart instead of a comparison.
    auto keep = [&](const std::string& relative) {
        try {
            Keep(relative);
        } catch (const std::exception&) {
        }
    };
    keep(AssetRoot::ScenePath(scene.name()));
    for (const auto& t : scene.templates())
        keep(AssetRoot::TemplatePath(t->name()));
}

// Both maps are written only after parsing and expansion have succeeded, so an exception leaves
// the previous entry for this file intact.
json HotReload::Keep(const std::string& relative) {
    const AssetRoot& root = scenes_.assetRoot();
    std::set<std::string> used;
    json expanded = Expanded(json::parse(ReadFile(root.File(relative))), root, used);
    lastGood_[relative] = expanded;
    uses_[relative] = std::move(used);
    return expanded;
}

void HotReload::OnUpdate(Engine& engine) {
    sinceScan_ += engine.time().unscaledDeltaTime();
    if (sinceScan_ < kScanSeconds)
        return;
    // Set to zero rather than reduced by the interval, so one long frame leads to one scan and not
    // to several in a row.
    sinceScan_ = 0;
    Scan(true);
}

void HotReload::CheckNow() {
    Scan(true);
}

// Compares the timestamp of each regular file with the remembered one. With `report` false it only
// remembers them. The filesystem calls take an error_code, so a file that vanishes during the walk
// raises no exception here, and a failure to step onward ends the scan.
void HotReload::Scan(bool report) {
    const std::filesystem::path& dir = scenes_.assetRoot().dir;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const auto stamp = it->last_write_time(ec);
        const std::filesystem::path relative = std::filesystem::relative(it->path(), dir, ec);
        // A file seen for the first time is inserted and treated as changed, so new files are
        // reported as well as edited ones.
        auto [entry, added] = stamps_.try_emplace(relative, stamp);
        if (!added && entry->second == stamp)
            continue;
        // Stored before Changed runs, so an edit that is refused is not tried again at each scan
        // but only once the file is saved anew.
        entry->second = stamp;
        if (report)
            Changed(relative);
    }
}

void HotReload::Report(const std::string& line, bool problem) {
    // Kept without the "reload: " prefix that goes to the log.
    lastReport_ = line;
    if (problem)
        engine_.log().Warning("reload: " + line);
    else
        engine_.log().Info("reload: " + line);
}

void HotReload::Changed(const std::filesystem::path& relative) {
    // generic_string separates folders with '/' on every platform, so the path can be compared as
    // text with the ones built by AssetRoot.
    const std::string path = relative.generic_string();
    if (EndsWith(path, ".scene.json") || EndsWith(path, ".template.json"))
        ReloadSceneData(path);
    else
        ReloadAsset(path);
}

// Applies an edited scene or template file in three steps: find the running files that contain it,
// read the whole scene once as a trial, then compare and apply each of those files. An edit to a
// template may therefore reach the scene's placed copies and also the template objects kept for
// later copies.
void HotReload::ReloadSceneData(const std::string& relative) {
    Scene* scene = engine_.activeScene();
    if (!scene)
        return;
    const AssetRoot& root = scenes_.assetRoot();
    const std::string shown = root.Display(relative);
    // The running files that the changed one is, or that place it: the scene, the templates
    // kept for copies.
    std::vector<std::pair<std::string, GameObject*>> tops;
    const std::string scenePath = AssetRoot::ScenePath(scene->name());
    // uses_ includes templates placed inside other templates, so an edit deep in the nesting still
    // finds the scene above it.
    auto reads = [&](const std::string& top) {
        const auto uses = uses_.find(top);
        return top == relative || (uses != uses_.end() && uses->second.contains(relative));
    };
    // A null object marks the scene itself, whose roots are walked below; a template comes with
    // its own root object.
    if (reads(scenePath))
        tops.emplace_back(scenePath, nullptr);
    for (const auto& t : scene->templates())
        if (reads(AssetRoot::TemplatePath(t->name())))
            tops.emplace_back(AssetRoot::TemplatePath(t->name()), t.get());
    if (tops.empty())
        return;  // not part of what is running
    // The result is thrown away. The read is there so that a broken file fails before a live
    // object has been touched.
    try {
        // The whole scene as the loader would take it, templates and assets included.
        (void)ReadScene(scenes_.assets(), scene->name());
    } catch (const std::exception& e) {
        Report(shown + ": not applied, the game keeps its last good data: " + e.what(), true);
        return;
    }
    int applied = 0;
    std::string restart;
    for (const auto& [top, templateRoot] : tops) {
        const auto last = lastGood_.find(top);
        if (last == lastGood_.end()) {
            restart = "not read when the scene started";
            continue;
        }
        // A copy, because Keep overwrites this entry on the next step.
        const json before = last->second;
        try {
            const json after = Keep(top);
            Applier apply(scenes_.assets(), shown);
            if (!templateRoot) {
                // Installers are compared but not applied to a running scene, so a change in them
                // asks for a restart.
                if (before.value("installers", json()) != after.value("installers", json()))
                    throw NeedsRestart{"the installers changed"};
                apply.Trees(scene->roots(), before.value("objects", json::array()),
                            after.value("objects", json::array()), scene->name());
            } else {
                apply.Object(*templateRoot, before, after);
            }
            // Counts writes, not edited lines: one field changed in a template placed three times,
            // with no override on it, gives three in the scene and one in the kept template, four
            // in all.
            applied += apply.applied;
        } catch (const NeedsRestart& why) {
            // The loop goes on, so the other files still get the edit. The report shows the last
            // reason, and any reason takes the place of the count.
            restart = why.why;
        } catch (const std::exception& e) {
            Report(shown + ": not applied: " + e.what(), true);
            return;
        }
    }
    if (!restart.empty())
        Report(shown + ": needs a restart to take effect (" + restart + ")", true);
    else
        Report(shown + ": " + std::to_string(applied) + " value(s) applied", false);
}

void HotReload::ReloadAsset(const std::string& relative) {
    const std::string shown = scenes_.assetRoot().Display(relative);
    try {
        // Only a positive result counts as reloaded. Zero is reported as needing a restart, and an
        // exception as an edit that was refused.
        if (scenes_.assets().Reload(relative) > 0)
            Report(shown + ": reloaded", false);
        else
            Report(shown + ": changed; restart the game to use it", true);
    } catch (const std::exception& e) {
        Report(shown + ": not applied, the game keeps its last good data: " + e.what(), true);
    }
}

}  // namespace teller
