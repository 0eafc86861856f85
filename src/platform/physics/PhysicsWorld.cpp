#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <array>
#include <exception>
#include <unordered_map>
#include <vector>

#include "platform/physics/BulletMath.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsListeners.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

using physics::FromBt;
using physics::ToBt;

namespace {

struct ColliderSnapshot {
    Collider::ShapeKey key;
    Vec3 center{0};
    bool isTrigger = false;
    int layer = 0;
    float friction = 0;
    float restitution = 0;
    bool operator==(const ColliderSnapshot&) const = default;
};

ColliderSnapshot SnapshotOf(const Collider& c) {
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

BodySnapshot SnapshotOf(const Rigidbody& b) {
    return {b.mass,
            b.useGravity,
            b.isKinematic,
            {b.freezePositionX, b.freezePositionY, b.freezePositionZ, b.freezeRotationX,
             b.freezeRotationY, b.freezeRotationZ},
            b.linearDamping,
            b.angularDamping};
}

int ClampLayer(int layer) {
    return std::clamp(layer, 0, PhysicsWorld::kLayerCount - 1);
}

float Damping(float d) {
    return std::clamp(d, 0.0f, 1.0f);
}

// The engine's log for messages about an object, when it runs in one.
Log* LogOf(const GameObject& object) {
    Scene* scene = object.scene();
    Engine* engine = scene ? scene->engine() : nullptr;
    return engine ? &engine->log() : nullptr;
}

}  // namespace

struct PhysicsEntry;

// One Bullet collision object: a Rigidbody's body, or a single collider on its own (static
// colliders, triggers, mesh colliders).
struct PhysicsActor {
    PhysicsEntry* entry = nullptr;
    bool isBody = false;
    bool dynamic = false;  // a dynamic Rigidbody's body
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
    // What the actors were built from.
    std::vector<ColliderSnapshot> builtColliders;
    BodySnapshot builtBody;
    // A MovePosition of this step.
    Vec3 drive{0};
    bool driven = false;
    bool kinematicMoved = false;
    std::size_t index = 0;  // in Impl::entries
};

namespace {

PhysicsActor* ActorOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsActor*>(object->getUserPointer()) : nullptr;
}

PhysicsActor* ActorOf(const btBroadphaseProxy* proxy) {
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

}  // namespace

struct PhysicsWorld::Impl {
    explicit Impl(PhysicsWorld& owner) : owner(owner), filter(*this) {
        world.setGravity(ToBt(gravity));
        world.setForceUpdateAllAabbs(false);
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        masks.fill(kAllLayers);
    }

    ~Impl() {
        for (auto& entry : entries) {
            DestroyActors(*entry, false);
            for (Collider* c : entry->colliders)
                c->world_ = nullptr;
            if (entry->body)
                entry->body->world_ = nullptr;
        }
    }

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
        return a.dynamic || b.dynamic;
    }

    // ---- entries -------------------------------------------------------------------------

    PhysicsEntry& EntryFor(GameObject& object) {
        auto it = byObject.find(&object);
        if (it != byObject.end())
            return *it->second;
        auto entry = std::make_unique<PhysicsEntry>();
        entry->object = &object;
        entry->index = entries.size();
        PhysicsEntry& ref = *entry;
        entries.push_back(std::move(entry));
        byObject.emplace(&object, &ref);
        return ref;
    }

    PhysicsEntry* FindEntry(const GameObject& object) const {
        auto it = byObject.find(&object);
        return it == byObject.end() ? nullptr : it->second;
    }

    // Rebuilds the entry, or drops it when nothing of the object is left in the world.
    void Refresh(PhysicsEntry& entry) {
        if (entry.body || !entry.colliders.empty()) {
            Rebuild(entry);
            return;
        }
        DestroyActors(entry, true);
        byObject.erase(entry.object);
        const std::size_t i = entry.index;
        if (i + 1 != entries.size()) {
            entries[i] = std::move(entries.back());
            entries[i]->index = i;
        }
        entries.pop_back();
    }

    // Keeps the body's velocities in its Rigidbody while the Bullet body is rebuilt or gone.
    void SaveBodyState(PhysicsEntry& entry) {
        if (!entry.body || !entry.bodyActor)
            return;
        if (btRigidBody* rb = entry.bodyActor->rigidBody();
            rb && !rb->isStaticOrKinematicObject()) {
            entry.body->pendingVelocity_ = FromBt(rb->getLinearVelocity());
            entry.body->pendingAngularVelocity_ = FromBt(rb->getAngularVelocity());
        }
    }

    void RemoveActor(PhysicsActor& actor, bool wake) {
        if (!actor.object)
            return;
        if (wake)
            WakeAround(*actor.object);
        if (btRigidBody* rb = actor.rigidBody())
            world.removeRigidBody(rb);
        else
            world.removeCollisionObject(actor.object.get());
    }

    void DestroyActors(PhysicsEntry& entry, bool wake) {
        SaveBodyState(entry);
        if (entry.body)
            entry.body->body_ = nullptr;
        if (entry.bodyActor)
            RemoveActor(*entry.bodyActor, wake);
        for (auto& actor : entry.loose)
            RemoveActor(*actor, wake);
        entry.bodyActor.reset();
        entry.loose.clear();
    }

    void ReadPose(PhysicsEntry& entry) {
        const Transform& t = entry.object->transform();
        entry.position = t.position();
        entry.rotation = t.rotation();
        entry.scale = t.lossyScale();
        entry.changeCount = t.changeCount();
        entry.parent = t.parent();
    }

    void Rebuild(PhysicsEntry& entry) {
        DestroyActors(entry, true);
        ReadPose(entry);
        entry.builtColliders.clear();
        for (const Collider* c : entry.colliders)
            entry.builtColliders.push_back(SnapshotOf(*c));
        const btTransform pose = ToBt(entry.position, entry.rotation);

        std::vector<Collider*> bodyParts;
        std::vector<Collider*> looseParts;
        for (Collider* c : entry.colliders) {
            if (entry.body && !c->isTrigger && c->canBePartOfBody())
                bodyParts.push_back(c);
            else
                looseParts.push_back(c);
        }
        if (entry.body) {
            entry.builtBody = SnapshotOf(*entry.body);
            entry.bodyActor = MakeBody(entry, bodyParts, pose);
        }
        for (Collider* c : looseParts)
            if (auto actor = MakeLoose(entry, *c, pose))
                entry.loose.push_back(std::move(actor));
    }

    // The shape of an actor from its colliders; null when none has a shape.
    btCollisionShape* MakeShape(PhysicsActor& actor, const std::vector<Collider*>& parts,
                                Vec3 scale) {
        std::vector<std::pair<Collider*, std::unique_ptr<btCollisionShape>>> built;
        for (Collider* c : parts)
            if (auto shape = c->CreateShape(scale))
                built.emplace_back(c, std::move(shape));
        if (built.empty())
            return nullptr;
        actor.layer = ClampLayer(built.front().first->layer);
        if (built.size() == 1 && built.front().first->center == Vec3(0)) {
            actor.parts = {built.front().first};
            actor.shapes.push_back(std::move(built.front().second));
            return actor.shapes.back().get();
        }
        auto compound = std::make_unique<btCompoundShape>(built.size() > 8);
        for (auto& [collider, shape] : built) {
            if (ClampLayer(collider->layer) != actor.layer)
                if (Log* log = LogOf(collider->gameObject()))
                    log->Warning("colliders of one body on different layers, using the first: " +
                                 collider->gameObject().Path());
            btTransform local;
            local.setIdentity();
            local.setOrigin(ToBt(collider->center * scale));
            compound->addChildShape(local, shape.get());
            actor.parts.push_back(collider);
            actor.shapes.push_back(std::move(shape));
        }
        actor.compound = true;
        actor.shapes.push_back(std::move(compound));
        return actor.shapes.back().get();
    }

    std::unique_ptr<PhysicsActor> MakeBody(PhysicsEntry& entry, const std::vector<Collider*>& parts,
                                           const btTransform& pose) {
        Rigidbody& body = *entry.body;
        auto actor = std::make_unique<PhysicsActor>();
        actor->entry = &entry;
        actor->isBody = true;
        actor->dynamic = !body.isKinematic;
        actor->movable = true;
        btCollisionShape* shape = MakeShape(*actor, parts, entry.scale);
        if (!shape) {
            // A body without colliders still moves; its stand-in shape touches nothing.
            actor->solid = false;
            actor->shapes.push_back(std::make_unique<btSphereShape>(0.05f));
            shape = actor->shapes.back().get();
        }
        const float mass = body.isKinematic ? 0.0f : std::max(body.mass, 1e-4f);
        btVector3 inertia(0, 0, 0);
        if (!body.isKinematic)
            shape->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        info.m_startWorldTransform = pose;
        info.m_linearDamping = Damping(body.linearDamping);
        info.m_angularDamping = Damping(body.angularDamping);
        if (!actor->parts.empty()) {
            info.m_friction = actor->parts.front()->friction;
            info.m_restitution = actor->parts.front()->restitution;
        }
        auto rb = std::make_unique<btRigidBody>(info);
        rb->setUserPointer(actor.get());
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (!actor->solid)
            rb->setCollisionFlags(rb->getCollisionFlags() |
                                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
        if (body.isKinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
        } else {
            const Vec3 lf = body.linearFactor();
            const Vec3 af = body.angularFactor();
            rb->setLinearFactor(ToBt(lf));
            rb->setAngularFactor(ToBt(af));
            rb->setLinearVelocity(ToBt(body.pendingVelocity_ * lf));
            rb->setAngularVelocity(ToBt(body.pendingAngularVelocity_ * af));
        }
        world.addRigidBody(rb.get(), btBroadphaseProxy::DefaultFilter,
                           btBroadphaseProxy::AllFilter);
        rb->setGravity(ToBt(body.useGravity && !body.isKinematic ? gravity : Vec3(0)));
        body.body_ = rb.get();
        actor->object = std::move(rb);
        return actor;
    }

    std::unique_ptr<PhysicsActor> MakeLoose(PhysicsEntry& entry, Collider& collider,
                                            const btTransform& pose) {
        auto actor = std::make_unique<PhysicsActor>();
        actor->entry = &entry;
        actor->trigger = collider.isTrigger;
        actor->movable = collider.isTrigger && entry.body != nullptr;
        btCollisionShape* shape = MakeShape(*actor, {&collider}, entry.scale);
        if (!shape)
            return nullptr;
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape);
        object->setWorldTransform(pose);
        object->setInterpolationWorldTransform(pose);
        object->setFriction(collider.friction);
        object->setRestitution(collider.restitution);
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        if (actor->trigger)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        object->setCollisionFlags(flags);
        // A resting static shape needs no narrow phase against sleeping bodies; a trigger that
        // rides on a body is checked every step.
        object->setActivationState(actor->movable ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        object->setUserPointer(actor.get());
        world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                 btBroadphaseProxy::AllFilter);
        actor->object = std::move(object);
        WakeAround(*actor->object);
        return actor;
    }

    // Wakes the sleeping bodies near an object that appears, moves or goes away.
    void WakeAround(const btCollisionObject& object) {
        struct Waker : btBroadphaseAabbCallback {
            bool process(const btBroadphaseProxy* proxy) override {
                auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
                if (btRigidBody* rb = btRigidBody::upcast(o);
                    rb && !rb->isStaticOrKinematicObject())
                    rb->activate(true);
                return true;
            }
        } waker;
        btVector3 min, max;
        object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
        const btVector3 pad(0.05f, 0.05f, 0.05f);
        broadphase.aabbTest(min - pad, max + pad, waker);
    }

    // ---- joining and leaving ------------------------------------------------------------

    void Register(Collider& c) {
        if (c.world_)
            return;
        c.world_ = &owner;
        if (c.id_ == 0)
            c.id_ = nextColliderId++;
        ++c.generation_;
        PhysicsEntry& entry = EntryFor(c.gameObject());
        entry.colliders.push_back(&c);
        Rebuild(entry);
    }

    void Unregister(Collider& c) {
        if (c.world_ != &owner)
            return;
        std::vector<ContactPair> leaving = TakePairsOf(c.id_);
        c.world_ = nullptr;
        if (PhysicsEntry* entry = FindEntry(c.gameObject())) {
            auto& list = entry->colliders;
            list.erase(std::remove(list.begin(), list.end(), &c), list.end());
            Refresh(*entry);
        }
        // The other side hears of the leave while both are alive; the leaving side does not.
        for (const ContactPair& pair : leaving)
            if (pair.reported)
                pendingLeaves.push_back({pair.a == &c ? pair.b : pair.a, &c, pair.trigger});
        FlushLeaves();
    }

    // Delivers the exits of colliders that left; inside a delivery they wait until it is over,
    // so that nobody hears an exit before the enter it is already being told about.
    void FlushLeaves() {
        if (dispatchDepth > 0)
            return;
        ++dispatchDepth;
        for (std::size_t i = 0; i < pendingLeaves.size(); ++i) {
            const PendingLeave leave = pendingLeaves[i];
            Collider* stays = leave.stays.Get();
            Collider* left = leave.left.Get();
            if (!stays || !left || stays->world_ != &owner)
                continue;
            if (leave.trigger)
                NotifyTrigger(*stays, *left, false);
            else
                NotifyCollision(*stays, *left, false, Vec3(0), Vec3(0));
        }
        pendingLeaves.clear();
        --dispatchDepth;
    }

    void Register(Rigidbody& b) {
        if (b.world_)
            return;
        PhysicsEntry& entry = EntryFor(b.gameObject());
        if (entry.body) {
            if (Log* log = LogOf(b.gameObject()))
                log->Warning("a second Rigidbody is ignored: " + b.gameObject().Path());
            return;
        }
        b.world_ = &owner;
        entry.body = &b;
        Rebuild(entry);
    }

    void Unregister(Rigidbody& b) {
        if (b.world_ != &owner)
            return;
        b.world_ = nullptr;
        b.moveTarget_.reset();
        if (PhysicsEntry* entry = FindEntry(b.gameObject()); entry && entry->body == &b) {
            SaveBodyState(*entry);
            DestroyActors(*entry, true);
            entry->body = nullptr;
            Refresh(*entry);
        }
    }

    std::vector<ContactPair> TakePairsOf(std::uint64_t id) {
        std::vector<ContactPair> taken;
        auto keep = std::stable_partition(active.begin(), active.end(), [&](const ContactPair& p) {
            return p.first != id && p.second != id;
        });
        taken.assign(keep, active.end());
        active.erase(keep, active.end());
        return taken;
    }

    void ForgetScene(const Scene& scene) {
        std::vector<PhysicsEntry*> gone;
        for (auto& entry : entries)
            if (entry->object->scene() == &scene)
                gone.push_back(entry.get());
        std::erase_if(active, [&](const ContactPair& p) {
            return p.a->gameObject().scene() == &scene || p.b->gameObject().scene() == &scene;
        });
        for (PhysicsEntry* entry : gone) {
            for (Collider* c : entry->colliders)
                c->world_ = nullptr;
            entry->colliders.clear();
            if (entry->body) {
                DestroyActors(*entry, false);
                entry->body->world_ = nullptr;
                entry->body = nullptr;
            }
            Refresh(*entry);
        }
    }

    // ---- the step -----------------------------------------------------------------------

    bool CollidersChanged(const PhysicsEntry& entry) const {
        if (entry.colliders.size() != entry.builtColliders.size())
            return true;
        for (std::size_t i = 0; i < entry.colliders.size(); ++i)
            if (!(SnapshotOf(*entry.colliders[i]) == entry.builtColliders[i]))
                return true;
        return false;
    }

    void ApplyBodyFields(PhysicsEntry& entry) {
        Rigidbody& body = *entry.body;
        btRigidBody* rb = entry.bodyActor ? entry.bodyActor->rigidBody() : nullptr;
        const BodySnapshot now = SnapshotOf(body);
        entry.builtBody = now;
        if (!rb || body.isKinematic)
            return;
        const float mass = std::max(body.mass, 1e-4f);
        if (mass != 1 / rb->getInvMass()) {
            btVector3 inertia(0, 0, 0);
            rb->getCollisionShape()->calculateLocalInertia(mass, inertia);
            rb->setMassProps(mass, inertia);
            rb->updateInertiaTensor();
        }
        rb->setGravity(ToBt(body.useGravity ? gravity : Vec3(0)));
        const Vec3 lf = body.linearFactor();
        const Vec3 af = body.angularFactor();
        rb->setLinearFactor(ToBt(lf));
        rb->setAngularFactor(ToBt(af));
        rb->setLinearVelocity(rb->getLinearVelocity() * ToBt(lf));
        rb->setAngularVelocity(rb->getAngularVelocity() * ToBt(af));
        rb->setDamping(Damping(body.linearDamping), Damping(body.angularDamping));
        rb->activate(true);
    }

    void PlaceLoose(PhysicsActor& actor, const btTransform& pose) {
        btCollisionObject& o = *actor.object;
        if (!actor.movable)
            WakeAround(o);
        o.setWorldTransform(pose);
        o.setInterpolationWorldTransform(pose);
        world.updateSingleAabb(&o);
        if (!actor.movable)
            WakeAround(o);
    }

    // Carries a pose set by code into the world.
    void Place(PhysicsEntry& entry) {
        const btTransform pose = ToBt(entry.position, entry.rotation);
        if (entry.bodyActor) {
            btRigidBody* rb = entry.bodyActor->rigidBody();
            if (rb->isKinematicObject()) {
                rb->setWorldTransform(pose);  // swept: Bullet derives its velocity from the move
            } else {
                rb->setCenterOfMassTransform(pose);
                rb->activate(true);
            }
        }
        for (auto& actor : entry.loose)
            PlaceLoose(*actor, pose);
    }

    void SyncIn(float dt) {
        if (refilter) {
            refilter = false;
            for (std::size_t i = 0; i < entries.size(); ++i)
                Rebuild(*entries[i]);
        }
        // A collider that turned into a trigger or back leaves and joins again, so that its
        // pairs end as the kind they began.
        std::vector<Ref<Collider>> flipped;
        for (const auto& entry : entries)
            for (std::size_t i = 0; i < entry->colliders.size() && i < entry->builtColliders.size();
                 ++i)
                if (entry->colliders[i]->isTrigger != entry->builtColliders[i].isTrigger)
                    flipped.emplace_back(entry->colliders[i]);
        for (const Ref<Collider>& ref : flipped) {
            if (Collider* c = ref.Get(); c && c->world_ == &owner) {
                Unregister(*c);
                if (c->isActiveAndEnabled())
                    Register(*c);
            }
        }

        for (std::size_t i = 0; i < entries.size(); ++i) {
            PhysicsEntry& entry = *entries[i];
            const Transform& t = entry.object->transform();
            Vec3 position = entry.position;
            Quat rotation = entry.rotation;
            Vec3 scale = entry.scale;
            if (t.parent() || entry.parent || t.changeCount() != entry.changeCount) {
                position = t.position();
                rotation = t.rotation();
                scale = t.lossyScale();
                entry.changeCount = t.changeCount();
                entry.parent = t.parent();
            }
            const bool rebuild =
                scale != entry.scale || CollidersChanged(entry) ||
                (entry.body && entry.body->isKinematic != entry.builtBody.isKinematic);
            if (rebuild) {
                Rebuild(entry);
            } else {
                if (entry.body && !(SnapshotOf(*entry.body) == entry.builtBody))
                    ApplyBodyFields(entry);
                if (position != entry.position || rotation != entry.rotation) {
                    entry.position = position;
                    entry.rotation = rotation;
                    Place(entry);
                }
            }
            ApplyMoveTarget(entry, dt);
        }
    }

    void ApplyMoveTarget(PhysicsEntry& entry, float dt) {
        if (!entry.body || !entry.body->moveTarget_)
            return;
        const Vec3 target = *entry.body->moveTarget_;
        entry.body->moveTarget_.reset();
        btRigidBody* rb = entry.bodyActor ? entry.bodyActor->rigidBody() : nullptr;
        if (!rb)
            return;
        if (rb->isKinematicObject()) {
            btTransform pose = rb->getWorldTransform();
            pose.setOrigin(ToBt(target));
            rb->setWorldTransform(pose);
            entry.kinematicMoved = true;
            return;
        }
        // Driven through velocity for this one step, on top of its own motion, so that the
        // solver stops it at whatever is in the way.
        const Vec3 from = FromBt(rb->getWorldTransform().getOrigin());
        entry.drive = (target - from) / dt * entry.body->linearFactor();
        entry.driven = true;
        rb->setLinearVelocity(rb->getLinearVelocity() + ToBt(entry.drive));
        rb->activate(true);
    }

    void WriteBack(PhysicsEntry& entry, const btTransform& pose) {
        Transform& t = entry.object->transform();
        t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
        entry.position = t.position();
        entry.rotation = t.rotation();
        entry.changeCount = t.changeCount();
        entry.parent = t.parent();
        const btTransform agreed = ToBt(entry.position, entry.rotation);
        for (auto& actor : entry.loose)
            PlaceLoose(*actor, agreed);
    }

    void SyncOut() {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            PhysicsEntry& entry = *entries[i];
            if (!entry.bodyActor)
                continue;
            btRigidBody* rb = entry.bodyActor->rigidBody();
            if (rb->isKinematicObject()) {
                if (entry.kinematicMoved)
                    WriteBack(entry, rb->getWorldTransform());
                entry.kinematicMoved = false;
                continue;
            }
            const bool driven = entry.driven;
            if (driven) {
                // Take the drive back out, but never so far that the body turns round: a body
                // held up by a wall keeps no speed away from it.
                Vec3 v = FromBt(rb->getLinearVelocity()) - entry.drive;
                for (int k = 0; k < 3; ++k)
                    if (entry.drive[k] != 0 && v[k] * entry.drive[k] < 0)
                        v[k] = 0;
                rb->setLinearVelocity(ToBt(v * entry.body->linearFactor()));
                entry.driven = false;
                entry.drive = Vec3(0);
            }
            if (driven || rb->isActive())
                WriteBack(entry, rb->getWorldTransform());
        }
    }

    void GatherTouches() {
        touches.clear();
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int points = m->getNumContacts();
            if (points == 0)
                continue;
            const PhysicsActor* a0 = ActorOf(m->getBody0());
            const PhysicsActor* a1 = ActorOf(m->getBody1());
            if (!a0 || !a1)
                continue;
            const bool trigger = a0->trigger || a1->trigger;
            // Without compounds every point of a manifold belongs to the same two colliders.
            const bool perPoint = a0->compound || a1->compound;
            bool open = false;
            for (int j = 0; j < points; ++j) {
                const btManifoldPoint& p = m->getContactPoint(j);
                Collider* c0 = a0->ColliderAt(p.m_index0);
                Collider* c1 = a1->ColliderAt(p.m_index1);
                if (!c0 || !c1 || c0 == c1)
                    continue;
                if (perPoint || !open) {
                    open = true;
                    touches.emplace_back();
                    Touch& t = touches.back();
                    t.trigger = trigger;
                    if (c0->id_ < c1->id_) {
                        t.first = c0->id_, t.second = c1->id_, t.a = c0, t.b = c1;
                    } else {
                        t.first = c1->id_, t.second = c0->id_, t.a = c1, t.b = c0;
                    }
                }
                Touch& t = touches.back();
                if (p.getDistance() < kContactOffset) {
                    // Bullet's normal points from body 1 towards body 0.
                    const Vec3 normal = FromBt(p.m_normalWorldOnB);
                    t.touching = true;
                    t.pointSum += FromBt(p.m_positionWorldOnB);
                    t.normalSum += t.a == c0 ? normal : -normal;
                    ++t.touchingPoints;
                }
            }
        }
        std::sort(touches.begin(), touches.end());
        // Merge the points of each pair.
        std::size_t out = 0;
        for (std::size_t i = 0; i < touches.size(); ++i) {
            if (out > 0 && touches[out - 1].first == touches[i].first &&
                touches[out - 1].second == touches[i].second) {
                Touch& m = touches[out - 1];
                m.touching = m.touching || touches[i].touching;
                m.pointSum += touches[i].pointSum;
                m.normalSum += touches[i].normalSum;
                m.touchingPoints += touches[i].touchingPoints;
            } else {
                touches[out++] = touches[i];
            }
        }
        touches.resize(out);
    }

    // Compares this step's touching pairs with the last step's.
    std::vector<PairEvent> DiffPairs() {
        std::vector<PairEvent> events;
        std::vector<ContactPair> next;
        next.reserve(touches.size());
        std::size_t i = 0;
        std::size_t j = 0;
        auto ended = [&](const ContactPair& p) {
            if (p.reported)
                events.push_back({false, p.trigger, p.first, p.second, p.a, p.b});
        };
        while (i < active.size() || j < touches.size()) {
            const bool takeOld =
                j == touches.size() ||
                (i < active.size() &&
                 (active[i].first < touches[j].first ||
                  (active[i].first == touches[j].first && active[i].second < touches[j].second)));
            const bool same = i < active.size() && j < touches.size() &&
                              active[i].first == touches[j].first &&
                              active[i].second == touches[j].second;
            if (same) {
                next.push_back(active[i]);  // still near: the contact goes on
                ++i;
                ++j;
            } else if (takeOld) {
                ended(active[i]);
                ++i;
            } else {
                const Touch& t = touches[j];
                if (t.touching) {
                    next.push_back({t.first, t.second, t.a, t.b, t.trigger, false});
                    const float n = static_cast<float>(std::max(t.touchingPoints, 1));
                    const float len = glm::length(t.normalSum);
                    events.push_back({true, t.trigger, t.first, t.second, t.a, t.b, t.pointSum / n,
                                      len > 0 ? t.normalSum / len : Vec3(0)});
                }
                ++j;
            }
        }
        active = std::move(next);
        return events;
    }

    ContactPair* FindPair(std::uint64_t first, std::uint64_t second) {
        ContactPair key;
        key.first = first;
        key.second = second;
        auto it = std::lower_bound(active.begin(), active.end(), key);
        return it != active.end() && it->first == first && it->second == second ? &*it : nullptr;
    }

    void Dispatch(const std::vector<PairEvent>& events) {
        for (const PairEvent& e : events) {
            ++dispatchDepth;
            if (e.enter) {
                if (ContactPair* pair = FindPair(e.first, e.second); pair && !pair->reported) {
                    pair->reported = true;
                    Collider& a = *pair->a;
                    Collider& b = *pair->b;
                    Deliver(e, a, b, e.normal);
                    // Unless the first side's listeners made one of them leave.
                    if (FindPair(e.first, e.second))
                        Deliver(e, b, a, -e.normal);
                }
            } else {
                Collider* a = e.a.Get();
                Collider* b = e.b.Get();
                if (a && b) {
                    if (a->world_ == &owner)
                        Deliver(e, *a, *b, e.normal);
                    if (b->world_ == &owner)
                        Deliver(e, *b, *a, -e.normal);
                }
            }
            --dispatchDepth;
            FlushLeaves();
        }
    }

    void Deliver(const PairEvent& e, Collider& self, Collider& other, Vec3 normalTowardSelf) {
        if (e.trigger)
            NotifyTrigger(self, other, e.enter);
        else
            NotifyCollision(self, other, e.enter, e.point, normalTowardSelf);
    }

    template <class Listener, class Call>
    void ForEachListener(Collider& self, const char* what, Call&& call) {
        GameObject& object = self.gameObject();
        const auto& components = object.components();
        for (std::size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->isActiveAndEnabled())
                continue;
            auto* listener = ComponentCast<Listener>(c);
            if (!listener)
                continue;
            try {
                call(*listener);
            } catch (const std::exception& error) {
                if (Log* log = LogOf(object))
                    log->Error(std::string(what) + " of " + std::string(c->TypeName()) + " on " +
                               object.Path() + ": " + error.what());
            }
        }
    }

    void NotifyTrigger(Collider& self, Collider& other, bool enter) {
        ForEachListener<TriggerListener>(self, enter ? "OnTriggerEnter" : "OnTriggerExit",
                                         [&](TriggerListener& l) {
                                             if (enter)
                                                 l.OnTriggerEnter(other);
                                             else
                                                 l.OnTriggerExit(other);
                                         });
    }

    void NotifyCollision(Collider& self, Collider& other, bool enter, Vec3 point, Vec3 normal) {
        const Collision collision{other, other.gameObject(), other.attachedRigidbody(), point,
                                  normal};
        ForEachListener<CollisionListener>(self, enter ? "OnCollisionEnter" : "OnCollisionExit",
                                           [&](CollisionListener& l) {
                                               if (enter)
                                                   l.OnCollisionEnter(collision);
                                               else
                                                   l.OnCollisionExit(collision);
                                           });
    }

    void Step(float dt) {
        if (!(dt > 0))
            return;
        SyncIn(dt);
        world.stepSimulation(dt, 0, dt);
        SyncOut();
        GatherTouches();
        Dispatch(DiffPairs());
    }

    void SetGravity(Vec3 g) {
        gravity = g;
        world.setGravity(ToBt(g));
        for (auto& entry : entries) {
            if (!entry->body || !entry->bodyActor)
                continue;
            btRigidBody* rb = entry->bodyActor->rigidBody();
            if (rb->isStaticOrKinematicObject())
                continue;
            rb->setGravity(ToBt(entry->body->useGravity ? g : Vec3(0)));
            rb->activate(true);
        }
    }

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
    struct PendingLeave {
        Ref<Collider> stays;
        Ref<Collider> left;
        bool trigger = false;
    };
    std::vector<PendingLeave> pendingLeaves;
    int dispatchDepth = 0;
};

// ---- RaycastHit ---------------------------------------------------------------------------

GameObject* RaycastHit::gameObject() const {
    Collider* c = collider.Get();
    return c ? &c->gameObject() : nullptr;
}

Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.Get();
    return c && c->canBePartOfBody() && !c->isTrigger ? c->attachedRigidbody() : nullptr;
}

// ---- PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetGravity(Vec3 gravity) {
    impl_->SetGravity(gravity);
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collide) {
    a = ClampLayer(a);
    b = ClampLayer(b);
    auto& masks = impl_->masks;
    const auto ua = static_cast<std::size_t>(a);
    const auto ub = static_cast<std::size_t>(b);
    const std::array<std::uint32_t, kLayerCount> before = masks;
    if (collide) {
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
    for (int a = 0; a < kLayerCount; ++a)
        for (int b = a; b < kLayerCount; ++b)
            SetLayerCollision(a, b, true);
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const Ray& ray, float maxDistance,
                                                std::uint32_t layerMask, bool hitTriggers) const {
    if (!(maxDistance > 0))
        return std::nullopt;
    maxDistance = std::min(maxDistance, 1e5f);
    const Vec3 direction = glm::normalize(ray.direction);
    const btVector3 from = ToBt(ray.origin);
    const btVector3 to = ToBt(ray.origin + direction * maxDistance);

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        Callback(const btVector3& from, const btVector3& to, std::uint32_t mask, bool triggers)
            : ClosestRayResultCallback(from, to), mask(mask), triggers(triggers) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsActor* a = ActorOf(proxy);
            if (!a || !a->solid || (a->trigger && !triggers))
                return false;
            return (mask >> a->layer) & 1u;
        }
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
    Collider* collider = actor ? actor->ColliderAt(callback.child) : nullptr;
    if (!collider)
        return std::nullopt;
    RaycastHit hit;
    hit.collider = collider;
    hit.point = FromBt(callback.m_hitPointWorld);
    const Vec3 normal = FromBt(callback.m_hitNormalWorld);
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

PhysicsWorld* PhysicsWorld::Of(const Component& component) {
    const Scene* scene = component.gameObject().scene();
    const Engine* engine = scene ? scene->engine() : nullptr;
    return engine ? engine->GetSystem<PhysicsWorld>() : nullptr;
}

}  // namespace teller
