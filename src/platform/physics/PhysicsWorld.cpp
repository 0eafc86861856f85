/*
 * Runs the fixed step in its required order and answers layer and ray queries over the state held
 * in Impl. The layer masks are shared: the setters here edit them, while the pair filter and
 * LayersCollide read them. A mask change does not touch existing pairs itself but raises a flag
 * for the step. Joining, leaving and scene unloading pass straight through to Impl.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/physics/PhysicsWorldImpl.h"
#include "platform/world/Camera.h"

namespace teller {

// One whole step: the parts run in the order the header of PhysicsWorld.h lists.
void PhysicsWorld::Impl::Step(float dt) {
    // Written as a negation so that a NaN dt is turned away along with zero and negative ones.
    if (!(dt > 0))
        return;
    SyncIn(dt);
    // With zero substeps Bullet simulates dt as one single step instead of splitting it or saving
    // a remainder, so each call advances by exactly dt.
    world.stepSimulation(dt, 0, dt);
    SyncOut();
    GatherTouches();
    DiffPairs();
    // Listeners run last, after SyncOut, so they see transforms that already hold this step's
    // poses.
    Dispatch(pairEvents);
    pairEvents.clear();  // lets go of the colliders' handles
}

// ---- RaycastHit ---------------------------------------------------------------------------

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    // A trigger gives null even when its object carries a body, since it is not part of that
    // body's solid shape.
    Collider* c = collider.Get();
    return c && c->canBePartOfBody() && !c->isTrigger ? c->attachedRigidbody() : nullptr;
}

// ---- PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

// Defined here, where Impl is a complete type; the unique_ptr could not delete it from the header.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    impl_->SetGravity(gravity);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    // Out-of-range layers are pulled to the nearest valid one (40 becomes 31), which also keeps
    // the shifts below 32 bits.
    a = ClampLayer(a);
    b = ClampLayer(b);
    auto& masks = impl_->masks;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    const std::array<std::uint32_t, kLayerCount> before = masks;
    if (collide) {
        // Both halves are written to keep the matrix symmetric: for layers 3 and 4, bit 4 of
        // masks[3] and bit 3 of masks[4]. Queries may then name the layers in either order.
        masks[ua] |= 1u << b;
        masks[ub] |= 1u << a;
    } else {
        masks[ua] &= ~(1u << b);
        masks[ub] &= ~(1u << a);
    }
    // Pairs already found stay until their objects are put into the broad phase again.
    if (masks != before)
        impl_->refilter = true;
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    return impl_->LayersCollide(a, b);
}

void PhysicsWorld::ResetLayerCollisions() {
    // Starting b at a is enough because each call writes both halves; the diagonal is included, so
    // a layer meets itself again.
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b)
            SetLayerCollision(a, b, true);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    if (!(maxDistance > 0))
        return std::nullopt;
    // The cap keeps the end point finite when the caller passes an infinite or huge distance.
    maxDistance = std::min(maxDistance, 1e5f);
    // The direction may have any length but zero; normalizing makes maxDistance count in world
    // units.
    const Vec3 direction = glm::normalize(ray.direction);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + direction * maxDistance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers)
            : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}
        // Replaces Bullet's group and mask test with the actor's own layer: for layer 3, a mask of
        // 8 gives (8 >> 3) & 1 = 1, a hit.
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsActor* a = ActorOf(proxy);
            if (!a || !a->solid || (a->trigger && !triggers))
                return false;
            return (mask >> a->layer) & 1u;
        }
        // Bullet calls this only for hits no farther than the closest so far, so the child stored
        // last belongs to the final hit.
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            // For a compound the child's index comes as the triangle index.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
        std::uint32_t mask;
        bool triggers;
        int child = -1;
    } callback(from, to, layerMask, hitTriggers);

    impl_->world.rayTest(from, to, callback);
    if (!callback.hasHit())
        return std::nullopt;
    const PhysicsActor* actor = ActorOf(callback.m_collisionObject);
    // A single shape ignores the child index, so a mesh's triangle number does no harm there.
    Collider* collider = actor ? actor->ColliderAt(callback.child) : nullptr;
    if (!collider)
        return std::nullopt;
    RaycastHit hit;
    hit.collider = collider;
    hit.point = FromBt(callback.m_hitPointWorld);
    const Vec3 normal = FromBt(callback.m_hitNormalWorld);
    // A zero normal cannot be normalized; pointing back along the ray keeps the result a unit
    // vector.
    hit.normal = glm::length(normal) > 0 ? glm::normalize(normal) : -direction;
    hit.distance = glm::length(hit.point - ray.origin);
    return hit;
}

std::optional<RaycastHit> PhysicsWorld::RaycastFromScreen(const Camera& camera, Vec2 screenPoint,
                                                          Vec2 screenSize, std::uint32_t layerMask,
                                                          bool hitTriggers) const {
    return Raycast(camera.ScreenPointToRay(screenPoint, screenSize), camera.farClip, layerMask,
                   hitTriggers);
}

void PhysicsWorld::Step(float dt) {
    impl_->Step(dt);
}

std::size_t PhysicsWorld::bodyCount() const {
    std::size_t n = 0;
    // Objects with colliders but no body actor have an entry too, so entries.size() would count
    // too many.
    for (const auto& entry : impl_->entries)
        if (entry->bodyActor)
            ++n;
    return n;
}

std::size_t PhysicsWorld::colliderCount() const {
    std::size_t n = 0;
    for (const auto& entry : impl_->entries)
        n += entry->colliders.size();
    return n;
}

void PhysicsWorld::OnFixedStep(Engine&, float dt) {
    Step(dt);
}

void PhysicsWorld::OnSceneUnloading(Engine&, Scene& scene) {
    impl_->ForgetScene(scene);
}

void PhysicsWorld::Register(Collider& collider) {
    impl_->Register(collider);
}
void PhysicsWorld::Unregister(Collider& collider) {
    impl_->Unregister(collider);
}
void PhysicsWorld::Register(Rigidbody& body) {
    impl_->Register(body);
}
void PhysicsWorld::Unregister(Rigidbody& body) {
    impl_->Unregister(body);
}

// Null when the object is in no scene, the scene has no engine, or the engine has no physics
// system.
PhysicsWorld* PhysicsWorld::Of(const Component& component) {
    const Scene* scene = component.gameObject().scene();
    const Engine* engine = scene ? scene->engine() : nullptr;
    return engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
}

}  // namespace teller
