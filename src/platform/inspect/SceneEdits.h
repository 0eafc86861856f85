#pragma once
// SceneEdits: field values changed in the inspector, written back to the scene file they were
// loaded from, so that a value tuned while playing can be kept.
//
//     edits.Record(component, "fadeDuration");          // after an edit in place
//     std::string report = edits.WriteBack(root, scene);  // patches assets/scenes/NAME.scene.json
//
// Only the edited fields change in the file (in the field writer's form); everything else, the
// order of keys included, stays as it was. An object of a placed template gets the value as an
// override of that instance in the scene file (added, or the one it has updated); the template's
// file is left alone. An edit of an object that the file does not hold (a copy made while
// playing) or of a field that cannot be written (a reference) is reported, not written.

#include <string>
#include <vector>

#include "platform/base/Object.h"

namespace teller {

class Component;
class Scene;
struct AssetRoot;

class SceneEdits {
public:
    void Record(Component& component, const std::string& field);
    std::size_t pending() const { return edits_.size(); }
    // One line per edit written or refused; the pending list is emptied.
    std::string WriteBack(const AssetRoot& root, Scene& scene);

private:
    struct Edit {
        Ref<Component> component;
        std::string field;
    };
    std::vector<Edit> edits_;
};

}  // namespace teller
