// PhysicsWorld: transforms carried into the world before a step, poses written back after it.

#include "platform/physics/PhysicsWorldImpl.h"

namespace teller {

void PhysicsWorld::Impl::PlaceLoose(PhysicsActor& actor, const btTransform& pose) {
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
void PhysicsWorld::Impl::Place(PhysicsEntry& entry) {
    const btTransform pose = ToBt(entry.position, entry.rotation);
    if (entry.bodyActor) {
        btRigidBody* rb = entry.bodyActor->rigidBody();
        if (rb->isKinematicObject()) {
            rb->setWorldTransform(pose);  // swept: Bullet derives its velocity from the move
        } else {
            rb->setCenterOfMassTransform(pose);
            rb->activate(true);
            entry.stepPoseKnown = false;
        }
    }
    for (auto& actor : entry.loose)
        PlaceLoose(*actor, pose);
}

namespace {

// A pose read back through a parent differs from the one written by round-off alone: that is no
// move, and taking it for one would wake the body, and whatever it touches, at every step.
bool SamePose(Vec3 p, Vec3 q, const Quat& a, const Quat& b) {
    constexpr float kPosition = 1e-5f;  // metres
    constexpr float kRotation = 2e-6f;  // of a quaternion's components, about that in radians
    const Quat same = glm::dot(a, b) < 0 ? -b : b;
    const Vec4 turn = glm::abs(Vec4(a.x - same.x, a.y - same.y, a.z - same.z, a.w - same.w));
    return glm::all(glm::lessThanEqual(glm::abs(p - q), Vec3(kPosition))) &&
           glm::all(glm::lessThanEqual(turn, Vec4(kRotation)));
}

// Bullet's own time for a body at rest to fall asleep.
constexpr float kKinematicSleepSeconds = 2;

}  // namespace

void PhysicsWorld::Impl::KeepKinematicAwake(PhysicsEntry& entry, bool moved, float dt) {
    btRigidBody* rb = entry.bodyActor ? entry.bodyActor->rigidBody() : nullptr;
    if (!rb || !rb->isKinematicObject())
        return;
    if (moved) {
        entry.kinematicStill = 0;
        if (rb->getActivationState() != ACTIVE_TAG)
            rb->forceActivationState(ACTIVE_TAG);
        return;
    }
    entry.kinematicStill += dt;
    if (entry.kinematicStill > kKinematicSleepSeconds &&
        rb->getActivationState() != ISLAND_SLEEPING)
        rb->forceActivationState(ISLAND_SLEEPING);
}

bool PhysicsWorld::Impl::ChainStands(const PhysicsEntry& entry) {
    std::size_t i = 0;
    for (const Transform* t = &entry.object->transform(); t; t = t->parent(), ++i)
        if (i >= entry.chain.size() || entry.chain[i].first != t ||
            entry.chain[i].second != t->changeCount())
            return false;
    return i == entry.chain.size();
}

void PhysicsWorld::Impl::NoteChain(PhysicsEntry& entry) {
    entry.chain.clear();
    for (const Transform* t = &entry.object->transform(); t; t = t->parent())
        entry.chain.emplace_back(t, t->changeCount());
}

void PhysicsWorld::Impl::SyncIn(float dt) {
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
        if ((t.parent() || entry.parent || t.changeCount() != entry.changeCount) &&
            !ChainStands(entry)) {
            position = t.position();
            rotation = t.rotation();
            scale = t.lossyScale();
            entry.changeCount = t.changeCount();
            entry.parent = t.parent();
            NoteChain(entry);
        }
        const bool rebuild = scale != entry.scale || CollidersChanged(entry) ||
                             (entry.body && entry.body->isKinematic != entry.builtBody.isKinematic);
        bool moved = rebuild;
        if (rebuild) {
            Rebuild(entry);
        } else {
            if (entry.body && !(SnapshotOf(*entry.body) == entry.builtBody))
                ApplyBodyFields(entry);
            if (!SamePose(position, entry.position, rotation, entry.rotation)) {
                entry.position = position;
                entry.rotation = rotation;
                Place(entry);
                moved = true;
            }
        }
        moved |= entry.body && entry.body->moveTarget_.has_value();
        ApplyMoveTarget(entry, dt);
        KeepKinematicAwake(entry, moved, dt);
    }
}

void PhysicsWorld::Impl::ApplyMoveTarget(PhysicsEntry& entry, float dt) {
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

void PhysicsWorld::Impl::WriteBack(PhysicsEntry& entry, const btTransform& pose) {
    Transform& t = entry.object->transform();
    t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
    entry.position = t.position();
    entry.rotation = t.rotation();
    entry.changeCount = t.changeCount();
    entry.parent = t.parent();
    NoteChain(entry);
    const btTransform agreed = ToBt(entry.position, entry.rotation);
    for (auto& actor : entry.loose)
        PlaceLoose(*actor, agreed);
}

void PhysicsWorld::Impl::SyncOut() {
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
        const btTransform& pose = rb->getWorldTransform();
        if ((driven || rb->isActive()) &&
            !(entry.stepPoseKnown && !driven && pose == entry.stepPose))
            WriteBack(entry, pose);
        entry.stepPose = pose;
        entry.stepPoseKnown = true;
    }
}

}  // namespace teller
