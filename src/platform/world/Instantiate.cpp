/*
 * Turns a template into a running object: the scene takes ownership of the copy, the container
 * injects it, and the scene awakens it last.
 */
#include "platform/world/Instantiate.h"

#include "platform/world/TemplateCopy.h"

namespace teller::di {

GameObject& Instantiate(Container& container, Scene& scene, GameObject& templateRoot, Vec3 position,
                        const Quat& rotation, GameObject* parent) {
    GameObject& copy = scene.Insert(CopyTemplate(templateRoot), parent);
    copy.transform().SetPositionAndRotation(position, rotation);
    try {
        container.InjectTree(copy);
    } catch (...) {
        // The scene has owned the copy since Insert, so destroying it goes through the scene.
        scene.Destroy(copy);
        throw;
    }
    scene.Awaken(copy);
    return copy;
}

}  // namespace teller::di
