#pragma once
// The inside of PhysicsWorld, shared by its sources only.
//
// The world keeps one PhysicsEntry per GameObject that has a Rigidbody or a Collider; an entry
// owns the Bullet collision objects (PhysicsActor) built from them. Its sources split by concept:
//   PhysicsBodies.cpp    entries, shapes and bodies built from the components, joining and leaving;
//   PhysicsPoseSync.cpp  transforms into the world before a step and poses back out after it;
//   PhysicsContacts.cpp  the pairs that touch, their begins and ends, and the listener calls;
//   PhysicsWorld.cpp     the step in order, layers, raycasts and the public face.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace physics {

struct ColliderSnapshot {
    Collider::ShapeKey key;
    Vec3 center{0};
    bool isTrigger = false;
    int layer = 0;
    float friction = 0;
    float restitution = 0;
    bool operator==(const ColliderSnapshot&) const = default;
};

inline ColliderSnapshot SnapshotOf(const Collider& c) {
    return {c.shapeKey(), c.center, c.isTrigger, c.layer, c.friction, c.restitution};
}

struct BodySnapshot {
    float mass = 0;
    bool useGravity = false;
    bool isKinematic = false;
    std::array<bool, 6> freeze{};
    float linearDamping = 0;
    float angularDamping = 0;
    bool operator==(const BodySnapshot&) const = default;
};

inline BodySnapshot SnapshotOf(const Rigidbody& b) {
    return {b.mass,
            b.useGravity,
            b.isKinematic,
            {b.freezePositionX, b.freezePositionY, b.freezePositionZ, b.freezeRotationX,
             b.freezeRotationY, b.freezeRotationZ},
            b.linearDamping,
            b.angularDamping};
}

inline int ClampLayer(int layer) {
    return std::clamp(layer, 0, PhysicsWorld::kLayerCount - 1);
}

inline float Damping(float d) {
    return std::clamp(d, 0.0f, 1.0f);
}

// The engine's log for messages about an object, when it runs in one.
inline Log* LogOf(const GameObject& object) {
    Scene* scene = object.scene();
    Engine* engine = scene ? scene->engine() : nullptr;
    return engine ? &engine->log() : nullptr;
}

}  // namespace physics

using physics::BodySnapshot;
using physics::ClampLayer;
using physics::ColliderSnapshot;
using physics::Damping;
using physics::FromBt;
using physics::LogOf;
using physics::SnapshotOf;
using physics::ToBt;

struct PhysicsEntry;

// One Bullet collision object: a Rigidbody's body, or a single collider on its own (static
// colliders, triggers, mesh colliders).
struct PhysicsActor {
    PhysicsEntry* entry = nullptr;
    bool isBody = false;
    bool dynamic = false;  // a dynamic Rigidbody's body
    bool frozen = false;   // a dynamic body frozen on every axis: no contact can move it
    bool movable = false;  // a body, or a trigger riding on a body's object
    bool trigger = false;
    bool solid = true;  // has a shape that touches things
    int layer = 0;
    bool compound = false;
    std::vector<Collider*> parts;  // compound children in order; a single shape has one
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::unique_ptr<btCollisionObject> object;

    Collider* ColliderAt(int childIndex) const {
        if (parts.empty())
            return nullptr;
        if (compound && childIndex >= 0 && childIndex < static_cast<int>(parts.size()))
            return parts[static_cast<std::size_t>(childIndex)];
        return parts.front();
    }
    btRigidBody* rigidBody() const { return isBody ? btRigidBody::upcast(object.get()) : nullptr; }
};

// Everything the world knows of one GameObject.
struct PhysicsEntry {
    GameObject* object = nullptr;
    Rigidbody* body = nullptr;
    std::vector<Collider*> colliders;
    std::unique_ptr<PhysicsActor> bodyActor;
    std::vector<std::unique_ptr<PhysicsActor>> loose;
    // The pose the world and the transform last agreed on.
    Vec3 position{0};
    Quat rotation = math::kIdentity;
    Vec3 scale{1};
    std::uint64_t changeCount = 0;
    const Transform* parent = nullptr;
    // The transform and those above it, each with its change count, as of the pose read last:
    // while they stand, the world pose is the same and need not be worked out again.
    std::vector<std::pair<const Transform*, std::uint64_t>> chain;
    // A dynamic body's pose after the last step, while nothing placed it since: a body that has
    // not moved from it has nothing to write back.
    btTransform stepPose;
    bool stepPoseKnown = false;
    // What the actors were built from.
    std::vector<ColliderSnapshot> builtColliders;
    BodySnapshot builtBody;
    // A MovePosition of this step.
    Vec3 drive{0};
    bool driven = false;
    bool kinematicMoved = false;
    // A kinematic body's time without a move by code: it sleeps after a while (an awake one
    // wakes every body it touches at every step), and wakes at its next move.
    float kinematicStill = 0;
    std::size_t index = 0;  // in Impl::entries
};

namespace physics {

inline PhysicsActor* ActorOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsActor*>(object->getUserPointer()) : nullptr;
}

inline PhysicsActor* ActorOf(const btBroadphaseProxy* proxy) {
    return ActorOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
}

// A pair of colliders that touch, keyed by their serial numbers (lower first).
struct ContactPair {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    Collider* a = nullptr;  // the collider numbered `first`
    Collider* b = nullptr;
    bool trigger = false;
    bool reported = false;  // the enter has been delivered
    bool operator<(const ContactPair& o) const {
        return first != o.first ? first < o.first : second < o.second;
    }
};

// Manifold points of one step, gathered per pair.
struct Touch {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    Collider* a = nullptr;
    Collider* b = nullptr;
    bool trigger = false;
    bool touching = false;  // some point closer than the contact offset
    Vec3 pointSum{0};
    Vec3 normalSum{0};  // towards `a`
    int touchingPoints = 0;
    bool operator<(const Touch& o) const {
        return first != o.first ? first < o.first : second < o.second;
    }
};

struct PairEvent {
    bool enter = false;
    bool trigger = false;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    Ref<Collider> a;
    Ref<Collider> b;
    Vec3 point{0};
    Vec3 normal{0};  // towards `a`
};

}  // namespace physics

using physics::ActorOf;
using physics::ContactPair;
using physics::PairEvent;
using physics::Touch;

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner);
    ~Impl();

    struct PairFilter : btOverlapFilterCallback {
        explicit PairFilter(const Impl& impl) : impl(impl) {}
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            const PhysicsActor* a = ActorOf(p0);
            const PhysicsActor* b = ActorOf(p1);
            return a && b && impl.ShouldPair(*a, *b);
        }
        const Impl& impl;
    };
    bool LayersCollide(int a, int b) const {
        return (masks[static_cast<std::size_t>(ClampLayer(a))] >> ClampLayer(b)) & 1u;
    }
    bool ShouldPair(const PhysicsActor& a, const PhysicsActor& b) const {
        if (!a.solid || !b.solid || a.entry == b.entry)
            return false;
        if (!LayersCollide(a.layer, b.layer))
            return false;
        if (a.trigger || b.trigger)
            return a.movable || b.movable;
        if (!a.dynamic && !b.dynamic)
            return false;
        // Nothing moves where frozen bodies meet each other or static colliders (the pieces
        // held on a card): no pair, no narrow phase, no contacts.
        if (a.frozen && (b.frozen || !b.isBody))
            return false;
        return !(b.frozen && !a.isBody);
    }

    // ---- bodies and shapes (PhysicsBodies.cpp) --------------------------------------------------
    PhysicsEntry& EntryFor(GameObject& object);
    PhysicsEntry* FindEntry(const GameObject& object) const;

    // Rebuilds the entry, or drops it when nothing of the object is left in the world.
    void Refresh(PhysicsEntry& entry);

    // Keeps the body's velocities in its Rigidbody while the Bullet body is rebuilt or gone.
    void SaveBodyState(PhysicsEntry& entry);
    void RemoveActor(PhysicsActor& actor, bool wake);
    void DestroyActors(PhysicsEntry& entry, bool wake);
    void ReadPose(PhysicsEntry& entry);
    void Rebuild(PhysicsEntry& entry);

    // The shape of an actor from its colliders; null when none has a shape.
    btCollisionShape* MakeShape(PhysicsActor& actor, const std::vector<Collider*>& parts,
                                Vec3 scale);
    std::unique_ptr<PhysicsActor> MakeBody(PhysicsEntry& entry, const std::vector<Collider*>& parts,
                                           const btTransform& pose);
    std::unique_ptr<PhysicsActor> MakeLoose(PhysicsEntry& entry, Collider& collider,
                                            const btTransform& pose);

    // Wakes the sleeping bodies near an object that appears, moves or goes away.
    void WakeAround(const btCollisionObject& object);
    // Makes the pairs an actor now needs with what overlaps it already; the broadphase itself
    // only pairs objects when they come to overlap.
    void PairWithOverlapping(btCollisionObject& object);
    void Register(Collider& c);
    void Unregister(Collider& c);

    // Delivers the exits of colliders that left; inside a delivery they wait until it is over,
    // so that nobody hears an exit before the enter it is already being told about.
    void FlushLeaves();
    void Register(Rigidbody& b);
    void Unregister(Rigidbody& b);
    void ForgetScene(const Scene& scene);
    bool CollidersChanged(const PhysicsEntry& entry) const;
    void ApplyBodyFields(PhysicsEntry& entry);
    void SetGravity(Vec3 g);

    // ---- the pose sync (PhysicsPoseSync.cpp) ----------------------------------------------------
    void PlaceLoose(PhysicsActor& actor, const btTransform& pose);

    // Carries a pose set by code into the world.
    void Place(PhysicsEntry& entry);
    void SyncIn(float dt);
    static bool ChainStands(const PhysicsEntry& entry);
    static void NoteChain(PhysicsEntry& entry);
    void ApplyMoveTarget(PhysicsEntry& entry, float dt);
    void WriteBack(PhysicsEntry& entry, const btTransform& pose);
    void SyncOut();
    void KeepKinematicAwake(PhysicsEntry& entry, bool moved, float dt);

    // ---- contact and trigger pairs and their dispatch (PhysicsContacts.cpp) ---------------------
    std::vector<ContactPair> TakePairsOf(std::uint64_t id);
    void GatherTouches();

    // Compares this step's touching pairs with the last step's, into pairEvents.
    void DiffPairs();
    ContactPair* FindPair(std::uint64_t first, std::uint64_t second);
    void Dispatch(const std::vector<PairEvent>& events);
    void Deliver(const PairEvent& e, Collider& self, Collider& other, Vec3 normalTowardSelf);
    template <class Listener, class Call>
    void ForEachListener(Collider& self, const char* what, Call&& call);
    void NotifyTrigger(Collider& self, Collider& other, bool enter);
    void NotifyCollision(Collider& self, Collider& other, bool enter, Vec3 point, Vec3 normal);

    // ---- the step (PhysicsWorld.cpp) ------------------------------------------------------------
    void Step(float dt);

    PhysicsWorld& owner;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    PairFilter filter;
    Vec3 gravity{0, -9.81f, 0};
    std::array<std::uint32_t, kLayerCount> masks{};  // bit b of masks[a]: layer a meets layer b
    bool refilter = false;
    std::vector<std::unique_ptr<PhysicsEntry>> entries;
    std::unordered_map<const GameObject*, PhysicsEntry*> byObject;
    std::uint64_t nextColliderId = 1;
    std::vector<ContactPair> active;  // sorted by serial numbers
    std::vector<Touch> touches;
    // Each step's new list of pairs and its events, kept with their room: a step allocates
    // nothing once they have grown.
    std::vector<ContactPair> nextActive;
    std::vector<PairEvent> pairEvents;
    struct PendingLeave {
        Ref<Collider> stays;
        Ref<Collider> left;
        bool trigger = false;
    };
    std::vector<PendingLeave> pendingLeaves;
    int dispatchDepth = 0;
};

}  // namespace teller
