#pragma once
// SceneRaycaster: how the input system finds the collider under a pointer.
//
// The input system casts a ray from the scene's camera through the pointer and asks a raycaster
// for the nearest collider it meets. By default that is the engine's PhysicsWorld; set another
// with InputSystem::SetSceneRaycaster (a game that picks by other shapes, say).

#include <optional>

#include "platform/base/Ray.h"

namespace teller {

class GameObject;

struct SceneHit {
    GameObject* object = nullptr;  // the collider's object; valid for the current call only
    Vec3 point{0};
    float distance = 0;
};

class SceneRaycaster {
public:
    virtual ~SceneRaycaster() = default;
    virtual std::optional<SceneHit> Raycast(const Ray& ray, float maxDistance) = 0;
};

}  // namespace teller
