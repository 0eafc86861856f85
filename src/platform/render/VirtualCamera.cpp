/*
 * Picks the live virtual camera of a scene, moves it after its targets and copies its pose to the
 * camera that draws. ApplyVirtualCamera ties the steps together through the two Find functions,
 * which search the scene afresh on each call.
 */
#include "platform/render/VirtualCamera.h"

#include <fmt/format.h>
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {

TELLER_REGISTER_COMPONENT(VirtualCamera);

void VirtualCamera::Validate(FieldErrors& errors) const {
    // 0 leaves the camera's own.
    if (!(fieldOfView >= 0 && fieldOfView < 180))
        errors.Add("fieldOfView",
                   fmt::format("must be from 0 to below 180, found {}", fieldOfView));
}

void VirtualCamera::Reflect(Fields& f) {
    f("priority", priority);
    f("fieldOfView", fieldOfView);
    f("follow", follow);
    f("followOffset", followOffset);
    f("lookAt", lookAt);
}

Camera* FindRenderCamera(const Scene& scene) {
    return scene.FirstEnabled<Camera>();
}

VirtualCamera* FindLiveVirtualCamera(const Scene& scene) {
    VirtualCamera* best = nullptr;
    scene.ForEachEnabled<VirtualCamera>([&](VirtualCamera& v) {
        if (!best || v.priority > best->priority)
            best = &v;
    });
    return best;
}

void ApplyVirtualCamera(const Scene& scene) {
    VirtualCamera* live = FindLiveVirtualCamera(scene);
    Camera* camera = FindRenderCamera(scene);
    if (!live)
        return;
    Transform& vt = live->transform();
    // The position is set before the turn, because LookAt has to aim from the new place.
    if (GameObject* target = live->follow.Get())
        vt.SetPosition(target->transform().position() + live->followOffset);
    if (GameObject* target = live->lookAt.Get())
        vt.LookAt(target->transform().position());
    // When both components sit on one object, the camera already has this pose.
    if (!camera || &camera->gameObject() == &live->gameObject())
        return;
    camera->transform().SetPositionAndRotation(vt.position(), vt.rotation());
    if (live->fieldOfView > 0)
        camera->fieldOfView = live->fieldOfView;
}

}  // namespace teller
