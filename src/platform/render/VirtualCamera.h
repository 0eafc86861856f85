#pragma once
// VirtualCamera: a stand-in object that the rendering camera follows.
//
// The game moves virtual camera objects (tweens, followers); after LateUpdate the renderer
// copies the pose of the live one (the active virtual camera with the highest priority; the
// first found among equals) onto the scene's camera, with its field of view when it sets one.
// A virtual camera may itself follow a target at an offset and turn to look at another one;
// with neither set, its object's pose is what counts.

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace teller {

class Camera;
class Scene;

class VirtualCamera : public Component {
public:
    TELLER_COMPONENT(VirtualCamera)

    int priority = 10;
    float fieldOfView = 0;  // degrees; 0 leaves the camera's own
    Ref<GameObject> follow;
    Vec3 followOffset{0};  // world space, from the follow target
    Ref<GameObject> lookAt;

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;
};

// The camera the scene is drawn from: the first active Camera, or null.
Camera* FindRenderCamera(const Scene& scene);
// The live virtual camera of a scene, or null.
VirtualCamera* FindLiveVirtualCamera(const Scene& scene);
// Moves the live virtual camera after its targets and copies its pose onto the render camera.
void ApplyVirtualCamera(const Scene& scene);

}  // namespace teller
