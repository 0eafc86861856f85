// PhysicsWorld: entries, the shapes and bodies built from the components, joining and leaving.

#include "platform/physics/PhysicsWorldImpl.h"

namespace teller {

// Builds the Bullet objects for the components of a game object and takes them down again.
// Colliders and Rigidbodies join and leave through Register and Unregister, which update the
// object's PhysicsEntry and then call Rebuild or Refresh. Rebuild destroys the entry's actors,
// reads the pose, and makes at most one body actor plus loose actors for colliders outside the
// body. Velocities survive because they are parked in the Rigidbody in between. Field changes on a
// live body go through ApplyBodyFields instead. Exits owed after a collider leaves queue in
// pendingLeaves until no delivery is running.
PhysicsWorld::Impl::Impl(PhysicsWorld& owner) : owner(owner), filter(*this) {
    world.setGravity(ToBt(gravity));
    // Bullet now refreshes the bounds of active objects only, so code that moves a sleeping or
    // static object must update its bounds itself, as PlaceLoose does.
    world.setForceUpdateAllAabbs(false);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    masks.fill(kAllLayers);
}

// The components outlive the world, so their back pointers are cleared. Nothing is woken, since
// every body goes.
PhysicsWorld::Impl::~Impl() {
    for (auto& entry : entries) {
        DestroyActors(*entry, false);
        for (Collider* c : entry->colliders)
            c->world_ = nullptr;
        if (entry->body)
            entry->body->world_ = nullptr;
    }
}

PhysicsEntry& PhysicsWorld::Impl::EntryFor(GameObject& object) {
    auto it = byObject.find(&object);
    if (it != byObject.end())
        return *it->second;
    // The map and the actors hold plain pointers to the entry; owning it through unique_ptr keeps
    // its address fixed when the vector grows or Refresh moves it to another slot.
    auto entry = std::make_unique<PhysicsEntry>();
    entry->object = &object;
    // Must equal the entry's slot in entries, because Refresh uses it to drop the entry without a
    // search.
    entry->index = entries.size();
    PhysicsEntry& ref = *entry;
    entries.push_back(std::move(entry));
    byObject.emplace(&object, &ref);
    return ref;
}

PhysicsEntry* PhysicsWorld::Impl::FindEntry(const GameObject& object) const {
    auto it = byObject.find(&object);
    return it == byObject.end() ? nullptr : it->second;
}

// Rebuilds the entry, or drops it when nothing of the object is left in the world.
void PhysicsWorld::Impl::Refresh(PhysicsEntry& entry) {
    if (entry.body || !entry.colliders.empty()) {
        Rebuild(entry);
        return;
    }
    DestroyActors(entry, true);
    byObject.erase(entry.object);
    // The index is copied first because the next steps destroy the entry. The last entry fills the
    // gap: dropping A from {A, B, C} puts C in slot 0 with index 0 and leaves {C, B}. Callers must
    // not touch the entry after Refresh.
    const std::size_t i = entry.index;
    if (i + 1 != entries.size()) {
        entries[i] = std::move(entries.back());
        entries[i]->index = i;
    }
    entries.pop_back();
}

// Keeps the body's velocities in its Rigidbody while the Bullet body is rebuilt or gone.
void PhysicsWorld::Impl::SaveBodyState(PhysicsEntry& entry) {
    if (!entry.body || !entry.bodyActor)
        return;
    // Tests the Bullet body and not isKinematic: a body just switched to kinematic still has a
    // dynamic Bullet body here, so its last velocities are stored. While it is kinematic nothing
    // overwrites them from here, and MakeBody can hand them back when it turns dynamic.
    if (btRigidBody* rb = entry.bodyActor->rigidBody(); rb && !rb->isStaticOrKinematicObject()) {
        entry.body->pendingVelocity_ = FromBt(rb->getLinearVelocity());
        entry.body->pendingAngularVelocity_ = FromBt(rb->getAngularVelocity());
    }
}

// Takes the object out of the world without freeing it; DestroyActors frees it afterwards, so
// Bullet holds no pointer to a dead object.
void PhysicsWorld::Impl::RemoveActor(PhysicsActor& actor, bool wake) {
    if (!actor.object)
        return;
    if (wake)
        WakeAround(*actor.object);
    if (btRigidBody* rb = actor.rigidBody())
        world.removeRigidBody(rb);
    else
        world.removeCollisionObject(actor.object.get());
}

void PhysicsWorld::Impl::DestroyActors(PhysicsEntry& entry, bool wake) {
    // Has to come first: it reads the velocities from the Bullet body that is freed below. It also
    // needs entry.body, so callers clear that field after this call.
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

// Records the pose together with the change counts of the transform and its parents, which SyncIn
// compares to find out whether code has moved the object since.
void PhysicsWorld::Impl::ReadPose(PhysicsEntry& entry) {
    const Transform& t = entry.object->transform();
    entry.position = t.position();
    entry.rotation = t.rotation();
    entry.scale = t.lossyScale();
    entry.changeCount = t.changeCount();
    entry.parent = t.parent();
    NoteChain(entry);
}

void PhysicsWorld::Impl::Rebuild(PhysicsEntry& entry) {
    DestroyActors(entry, true);
    ReadPose(entry);
    // The pose remembered from the last step belonged to the old body; SyncOut must not skip a
    // write-back by comparing with it.
    entry.stepPoseKnown = false;
    // One snapshot per collider in the same order as entry.colliders, since CollidersChanged and
    // SyncIn compare the two lists slot by slot.
    entry.builtColliders.clear();
    for (const Collider* c : entry.colliders)
        entry.builtColliders.push_back(SnapshotOf(*c));
    const btTransform pose = ToBt(entry.position, entry.rotation);

    std::vector<Collider*> bodyParts;
    std::vector<Collider*> looseParts;
    // On an object with a Rigidbody, a solid box joins the body, while a trigger sphere and a
    // MeshCollider become loose actors. Without a Rigidbody all of them are loose.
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
btCollisionShape* PhysicsWorld::Impl::MakeShape(PhysicsActor& actor,
                                                const std::vector<Collider*>& parts, Vec3 scale) {
    std::vector<std::pair<Collider*, std::unique_ptr<btCollisionShape>>> built;
    for (Collider* c : parts)
        if (auto shape = c->CreateShape(scale))
            built.emplace_back(c, std::move(shape));
    if (built.empty())
        return nullptr;
    // The layer comes from the first collider that produced a shape, which need not be the first
    // in the list.
    actor.layer = ClampLayer(built.front().first->layer);
    // A lone collider centred on the object needs no offset, so its shape is used directly. With
    // any other center it goes into a compound, because a Bullet shape sits at the origin of its
    // object.
    if (built.size() == 1 && built.front().first->center == Vec3(0)) {
        actor.parts = {built.front().first};
        actor.shapes.push_back(std::move(built.front().second));
        return actor.shapes.back().get();
    }
    // Bullet's own tree over the children is switched on from nine shapes upwards; with fewer,
    // they are tested one after another.
    auto compound = std::make_unique<btCompoundShape>(built.size() > 8);
    for (auto& [collider, shape] : built) {
        if (ClampLayer(collider->layer) != actor.layer)
            if (Log* log = LogOf(collider->gameObject()))
                log->Warning("colliders of one body on different layers, using the first: " +
                             collider->gameObject().Path());
        btTransform local;
        local.setIdentity();
        // The center is in object space and has to be scaled: center (0, 1, 0) at scale (2, 2, 2)
        // gives an offset of (0, 2, 0).
        local.setOrigin(ToBt(collider->center * scale));
        compound->addChildShape(local, shape.get());
        // The collider is added in step with the child shape, so child i of the compound belongs
        // to parts[i]. Contacts are traced back to colliders by that index.
        actor.parts.push_back(collider);
        actor.shapes.push_back(std::move(shape));
    }
    actor.compound = true;
    actor.shapes.push_back(std::move(compound));
    return actor.shapes.back().get();
}

std::unique_ptr<PhysicsActor> PhysicsWorld::Impl::MakeBody(PhysicsEntry& entry,
                                                           const std::vector<Collider*>& parts,
                                                           const btTransform& pose) {
    Rigidbody& body = *entry.body;
    auto actor = std::make_unique<PhysicsActor>();
    actor->entry = &entry;
    actor->isBody = true;
    actor->dynamic = !body.isKinematic;
    actor->frozen = actor->dynamic && body.isFrozen();
    actor->movable = true;
    btCollisionShape* shape = MakeShape(*actor, parts, entry.scale);
    if (!shape) {
        // A body without colliders still moves; its stand-in shape touches nothing.
        actor->solid = false;
        actor->shapes.push_back(std::make_unique<btSphereShape>(0.05f));
        shape = actor->shapes.back().get();
    }
    // Bullet treats mass 0 as static, so a dynamic body gets at least 1e-4, even if its field says
    // 0 or less.
    const float mass = body.isKinematic ? 0.0f : std::max(body.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!body.isKinematic)
        shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = pose;
    info.m_linearDamping = Damping(body.linearDamping);
    info.m_angularDamping = Damping(body.angularDamping);
    // The whole body has one friction and one restitution, taken from its first part; the values
    // of further colliders on it have no effect.
    if (!actor->parts.empty()) {
        info.m_friction = actor->parts.front()->friction;
        info.m_restitution = actor->parts.front()->restitution;
    }
    auto rb = std::make_unique<btRigidBody>(info);
    rb->setUserPointer(actor.get());
    // Without this flag the world would give the body its own gravity on joining and on every
    // change, overriding useGravity. Gravity is set per body below and in SetGravity.
    rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    if (!actor->solid)
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (body.isKinematic) {
        // Awake until it has stood still a while: the world wakes and lays it to sleep (SyncIn),
        // since Bullet leaves a body without mass out of its own sleeping rules.
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    } else {
        const Vec3 lf = body.linearFactor();
        const Vec3 af = body.angularFactor();
        rb->setLinearFactor(ToBt(lf));
        rb->setAngularFactor(ToBt(af));
        // Speed saved before an axis was locked is dropped on that axis: (3, -4, 0) with factor
        // (1, 0, 1) starts as (3, 0, 0).
        rb->setLinearVelocity(ToBt(body.pendingVelocity_ * lf));
        rb->setAngularVelocity(ToBt(body.pendingAngularVelocity_ * af));
    }
    // Joining the world enters the body in the broadphase, where pairs may be filtered at once, so
    // the shape, flags, user pointer and actor fields are set before it. The broad filter groups
    // let everything through and leave the choice to the pair filter.
    world.addRigidBody(rb.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    if (body.isKinematic) {
        rb->forceActivationState(ACTIVE_TAG);  // the world lays a body without mass to sleep
        entry.kinematicStill = 0;
    }
    rb->setGravity(ToBt(body.useGravity && !body.isKinematic ? gravity : Vec3(0)));
    body.body_ = rb.get();
    actor->object = std::move(rb);
    return actor;
}

std::unique_ptr<PhysicsActor> PhysicsWorld::Impl::MakeLoose(PhysicsEntry& entry, Collider& collider,
                                                            const btTransform& pose) {
    auto actor = std::make_unique<PhysicsActor>();
    actor->entry = &entry;
    actor->trigger = collider.isTrigger;
    // Only a trigger on an object with a Rigidbody rides along. A solid loose collider, such as a
    // mesh, counts as static and wakes its surroundings when it is moved.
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
void PhysicsWorld::Impl::WakeAround(const btCollisionObject& object) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject())
                rb->activate(true);
            return true;
        }
    } waker;
    // The bounds are taken at the object's present pose, so a move needs one call before it and
    // one after. The 0.05 margin also reaches bodies resting with a small gap: a shape from 0 to 1
    // on an axis searches from -0.05 to 1.05.
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    const btVector3 pad(0.05f, 0.05f, 0.05f);
    broadphase.aabbTest(min - pad, max + pad, waker);
}

void PhysicsWorld::Impl::Register(Collider& c) {
    if (c.world_)
        return;
    c.world_ = &owner;
    // The id is given once and kept when the collider leaves and joins again; 0 means none yet.
    // Pairs are ordered by these ids.
    if (c.id_ == 0)
        c.id_ = nextColliderId++;
    ++c.generation_;
    PhysicsEntry& entry = EntryFor(c.gameObject());
    entry.colliders.push_back(&c);
    // The whole entry is rebuilt, since the new collider may change the shape and inertia of the
    // body.
    Rebuild(entry);
}

void PhysicsWorld::Impl::Unregister(Collider& c) {
    if (c.world_ != &owner)
        return;
    // Taking the pairs out of the active list here keeps the next DiffPairs from ending them a
    // second time.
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
void PhysicsWorld::Impl::FlushLeaves() {
    if (dispatchDepth > 0)
        return;
    ++dispatchDepth;
    // Listeners may make more colliders leave, which appends to this list. Hence the index, the
    // size read anew each round and the copy of the element; the raised depth makes nested calls
    // return at once, and this loop delivers their exits too.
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

void PhysicsWorld::Impl::Register(Rigidbody& b) {
    if (b.world_)
        return;
    PhysicsEntry& entry = EntryFor(b.gameObject());
    if (entry.body) {
        if (Log* log = LogOf(b.gameObject()))
            log->Warning("a second Rigidbody is ignored: " + b.gameObject().Path());
        // The ignored body keeps a null world_, so its own Unregister later returns early and
        // leaves the first body alone.
        return;
    }
    b.world_ = &owner;
    entry.body = &b;
    Rebuild(entry);
}

void PhysicsWorld::Impl::Unregister(Rigidbody& b) {
    if (b.world_ != &owner)
        return;
    b.world_ = nullptr;
    b.moveTarget_.reset();
    if (PhysicsEntry* entry = FindEntry(b.gameObject()); entry && entry->body == &b) {
        // The entry must still point to the body while its velocities are saved and its actors
        // destroyed. After that, Refresh rebuilds the remaining colliders as loose ones or drops
        // the entry.
        SaveBodyState(*entry);
        DestroyActors(*entry, true);
        entry->body = nullptr;
        Refresh(*entry);
    }
}

void PhysicsWorld::Impl::ForgetScene(const Scene& scene) {
    // Collected beforehand because Refresh reorders and shrinks entries. The pointers stay good,
    // as an entry is destroyed only by its own Refresh.
    std::vector<PhysicsEntry*> gone;
    for (auto& entry : entries)
        if (entry->object->scene() == &scene)
            gone.push_back(entry.get());
    // The pairs vanish without exit events, even for a partner in another scene.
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

bool PhysicsWorld::Impl::CollidersChanged(const PhysicsEntry& entry) const {
    if (entry.colliders.size() != entry.builtColliders.size())
        return true;
    for (std::size_t i = 0; i < entry.colliders.size(); ++i)
        if (!(SnapshotOf(*entry.colliders[i]) == entry.builtColliders[i]))
            return true;
    return false;
}

void PhysicsWorld::Impl::ApplyBodyFields(PhysicsEntry& entry) {
    Rigidbody& body = *entry.body;
    btRigidBody* rb = entry.bodyActor ? entry.bodyActor->rigidBody() : nullptr;
    const BodySnapshot now = SnapshotOf(body);
    // Stored even when nothing is applied, or SyncIn would find the same difference at every step.
    entry.builtBody = now;
    if (!rb || body.isKinematic)
        return;
    const float mass = std::max(body.mass, 1e-4f);
    // Bullet keeps the inverse: mass 2 is held as 0.5, and 1 / 0.5 equals 2, so the inertia is
    // left alone. Round-off can at worst cause a needless recalculation.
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
    // An axis that has just been locked loses its speed at once; the others keep theirs.
    rb->setLinearVelocity(rb->getLinearVelocity() * ToBt(lf));
    rb->setAngularVelocity(rb->getAngularVelocity() * ToBt(af));
    rb->setDamping(Damping(body.linearDamping), Damping(body.angularDamping));
    rb->activate(true);
    // Freed, it needs the pairs its frozen self went without. Frozen again, the pairs it has
    // stay until they part.
    const bool frozen = body.isFrozen();
    if (entry.bodyActor->frozen != frozen) {
        entry.bodyActor->frozen = frozen;
        if (!frozen)
            PairWithOverlapping(*rb);
    }
}

// The broadphase finds pairs when bounds change, so a body that was freed without moving has to
// search its stored bounds for neighbours itself.
void PhysicsWorld::Impl::PairWithOverlapping(btCollisionObject& object) {
    btBroadphaseProxy* self = object.getBroadphaseHandle();
    if (!self)
        return;
    struct Pairer : btBroadphaseAabbCallback {
        btBroadphaseProxy* self = nullptr;
        btOverlappingPairCache* pairs = nullptr;
        bool process(const btBroadphaseProxy* proxy) override {
            // The cache asks the pair filter, and keeps a pair it has already.
            if (proxy != self)
                pairs->addOverlappingPair(self, const_cast<btBroadphaseProxy*>(proxy));
            return true;
        }
    } pairer;
    pairer.self = self;
    pairer.pairs = broadphase.getOverlappingPairCache();
    broadphase.aabbTest(self->m_aabbMin, self->m_aabbMax, pairer);
}

void PhysicsWorld::Impl::SetGravity(Vec3 g) {
    gravity = g;
    world.setGravity(ToBt(g));
    // The bodies are flagged to ignore the world's gravity, so it is handed to each dynamic one
    // here. Sleeping bodies are woken, or they would stay at rest under the old gravity.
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

}  // namespace teller
