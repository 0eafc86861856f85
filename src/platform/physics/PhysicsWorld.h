#pragma once
// PhysicsWorld: the rigid-body simulation of an engine, on a Bullet discrete dynamics world.
//
// The application adds one per engine (engine.EmplaceSystem<PhysicsWorld>()); it outlives scene
// switches. Rigidbody and Collider components join it when enabled and leave when disabled or
// destroyed. Each fixed step (after the scene's FixedUpdate) it
//   1. carries transforms moved by code or tweens into the world (a dynamic body is placed there,
//      a kinematic one is swept there and pushes what it passes, a static collider follows),
//      applies changed fields and pending MovePosition targets;
//   2. steps the simulation by 0.02 s;
//   3. writes the pose of every moving dynamic body back to its transform;
//   4. reports contact and trigger begins and ends to listeners (PhysicsListeners.h).
//
// Who meets whom: a solid pair needs a dynamic body on one side; a trigger pair needs a body
// (dynamic or kinematic, or a trigger on a body's object) on one side, so a static trigger hears
// a kinematic character walk in. Colliders of one object never meet. Every collider has a layer
// 0..31; SetLayerCollision(a, b, false) lets two layers pass through each other (PhysicsSettings
// authors this in a scene). Matrix changes apply from the next step.
//
// Add the world to the engine before the first scene's objects are enabled: components look it
// up when they become enabled. Everything runs on the main thread.
//
// Raycasts hit solid colliders (and triggers when asked) whose layer is in the mask.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Object.h"
#include "platform/base/Ray.h"
#include "platform/runtime/Engine.h"

namespace teller {

class Camera;
class Collider;
class GameObject;
class Rigidbody;

struct RaycastHit {
    Ref<Collider> collider;
    Vec3 point{0};
    Vec3 normal{0};  // unit, on the surface hit, facing the ray's origin side
    float distance = 0;

    GameObject* gameObject() const;
    Rigidbody* rigidbody() const;  // the body the collider belongs to, or null
};

class PhysicsWorld : public EngineSystem {
public:
    static constexpr int kLayerCount = 32;
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;
    // Closer than this, two colliders count as touching.
    static constexpr float kContactOffset = 0.01f;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    Vec3 gravity() const;
    void SetGravity(Vec3 gravity);

    // Layers collide with each other by default.
    void SetLayerCollision(int a, int b, bool collide);
    bool LayersCollide(int a, int b) const;
    void ResetLayerCollisions();

    std::optional<RaycastHit> Raycast(const Ray& ray, float maxDistance,
                                      std::uint32_t layerMask = kAllLayers,
                                      bool hitTriggers = false) const;
    // The ray through a screen point (pixels, origin bottom-left), up to the camera's far clip.
    std::optional<RaycastHit> RaycastFromScreen(const Camera& camera, Vec2 screenPoint,
                                                Vec2 screenSize,
                                                std::uint32_t layerMask = kAllLayers,
                                                bool hitTriggers = false) const;

    // One whole step (sync, simulate, write back, notify); OnFixedStep calls it.
    void Step(float dt);

    // Bodies and colliders in the world now, for tests and benchmarks.
    std::size_t bodyCount() const;
    std::size_t colliderCount() const;
    // Where colliders touch after the last step (debug drawing).
    std::vector<Vec3> ContactPoints() const;

    void OnFixedStep(Engine& engine, float dt) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

    // Joining and leaving; the components call these from OnEnable and OnDisable.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);

    // The world of the engine that runs a component's scene, or null.
    static PhysicsWorld* Of(const Component& component);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace teller
