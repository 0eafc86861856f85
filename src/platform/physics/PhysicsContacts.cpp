// PhysicsWorld: the pairs that touch, their begins and ends, and the calls to listeners.

#include "platform/physics/PhysicsWorldImpl.h"

#include <exception>
#include <string>

#include "platform/physics/PhysicsListeners.h"

namespace teller {

// Turns Bullet's contact manifolds into enter and exit calls on listeners. GatherTouches reduces
// the manifolds to one Touch per pair of colliders, DiffPairs compares these with the active pairs
// and fills pairEvents, and Dispatch delivers the events, looking pairs up in the updated active
// list. The three steps depend on that order. Touches and active pairs are both kept sorted by
// collider ids, smaller id first, which the merge in DiffPairs and the binary search in FindPair
// rely on. Code that removes pairs has to preserve the order.
std::vector<ContactPair> PhysicsWorld::Impl::TakePairsOf(std::uint64_t id) {
    std::vector<ContactPair> taken;
    auto keep = std::stable_partition(active.begin(), active.end(), [&](const ContactPair& p) {
        return p.first != id && p.second != id;
    });
    taken.assign(keep, active.end());
    active.erase(keep, active.end());
    return taken;
}

void PhysicsWorld::Impl::GatherTouches() {
    touches.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        // A manifold without points means the bounds overlap but the shapes have no contact.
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
            // With a compound, each point gets its own Touch, because neighbouring points may
            // belong to different children. Two boxes of one body with two points each on the
            // floor give four touches, merged below into two.
            if (perPoint || !open) {
                open = true;
                touches.emplace_back();
                Touch& t = touches.back();
                t.trigger = trigger;
                // Ordering by id makes the pair the same whichever body Bullet lists first: ids 7
                // and 3 give first 3 and second 7 both ways.
                if (c0->id_ < c1->id_) {
                    t.first = c0->id_, t.second = c1->id_, t.a = c0, t.b = c1;
                } else {
                    t.first = c1->id_, t.second = c0->id_, t.a = c1, t.b = c0;
                }
            }
            Touch& t = touches.back();
            // A point further apart than this still leaves its Touch in the list with touching
            // false. That is not enough to begin a contact, but it keeps an existing one going, so
            // a slight separation does not cause an exit and a new enter.
            if (p.getDistance() < kContactOffset) {
                // Bullet's normal points from body 1 towards body 0.
                const Vec3 normal = FromBt(p.m_normalWorldOnB);
                t.touching = true;
                t.pointSum += FromBt(p.m_positionWorldOnB);
                // The sum points towards t.a, so the normal is flipped when a is the collider of
                // body 1. Dispatch relies on this when it negates the normal for the other side.
                t.normalSum += t.a == c0 ? normal : -normal;
                ++t.touchingPoints;
            }
        }
    }
    std::sort(touches.begin(), touches.end());
    // Merge the points of each pair.
    std::size_t out = 0;
    // Sorting has put equal pairs next to each other, so one pass merges them in place. (1,2),
    // (1,2), (1,5) become two entries, and the resize cuts off the rest.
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
void PhysicsWorld::Impl::DiffPairs() {
    std::vector<PairEvent>& events = pairEvents;
    std::vector<ContactPair>& next = nextActive;
    events.clear();
    next.clear();
    next.reserve(touches.size());
    std::size_t i = 0;
    std::size_t j = 0;
    auto ended = [&](const ContactPair& p) {
        // An exit is sent only if the enter was announced before.
        if (p.reported)
            events.push_back({false, p.trigger, p.first, p.second, p.a, p.b});
    };
    // Walks both sorted lists at once, taking the smaller pair. With active (1,2), (3,4) and
    // touches (1,2), (2,5), the first goes on, (2,5) begins if it touches, and (3,4) ends. The new
    // list comes out sorted as well.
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
            // Copies the old record, so its reported flag carries over and no second enter is
            // sent.
            next.push_back(active[i]);  // still near: the contact goes on
            ++i;
            ++j;
        } else if (takeOld) {
            ended(active[i]);
            ++i;
        } else {
            const Touch& t = touches[j];
            // A new pair that is merely near is not remembered, so it can still begin at a later
            // step.
            if (t.touching) {
                next.push_back({t.first, t.second, t.a, t.b, t.trigger, false});
                const float n = static_cast<float>(std::max(t.touchingPoints, 1));
                const float len = glm::length(t.normalSum);
                // Sends the average point and the normalized sum of the normals. Opposed normals
                // can cancel out to zero length, and then the normal is zero instead of a division
                // by zero.
                events.push_back({true, t.trigger, t.first, t.second, t.a, t.b, t.pointSum / n,
                                  len > 0 ? t.normalSum / len : Vec3(0)});
            }
            ++j;
        }
    }
    // Swapping keeps the storage of both lists for the next step.
    active.swap(next);
}

// The result points into active and is good only until that list changes, so Dispatch searches
// again after calling listeners.
ContactPair* PhysicsWorld::Impl::FindPair(std::uint64_t first, std::uint64_t second) {
    ContactPair key;
    key.first = first;
    key.second = second;
    auto it = std::lower_bound(active.begin(), active.end(), key);
    return it != active.end() && it->first == first && it->second == second ? &*it : nullptr;
}

void PhysicsWorld::Impl::Dispatch(const std::vector<PairEvent>& events) {
    for (const PairEvent& e : events) {
        // While the depth is above zero, exits caused by listeners stay queued; they go out after
        // this event, before the next one.
        ++dispatchDepth;
        if (e.enter) {
            if (ContactPair* pair = FindPair(e.first, e.second); pair && !pair->reported) {
                // Set before the calls, so that if a listener makes one collider leave, Unregister
                // sees an announced pair and queues its exit.
                pair->reported = true;
                Collider& a = *pair->a;
                Collider& b = *pair->b;
                Deliver(e, a, b, e.normal);
                // Unless the first side's listeners made one of them leave.
                if (FindPair(e.first, e.second))
                    Deliver(e, b, a, -e.normal);
            }
        } else {
            // An ended pair is no longer in active, so the references and world_ decide who hears
            // of it: a side that has left the world since is skipped, the other is still told.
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

void PhysicsWorld::Impl::Deliver(const PairEvent& e, Collider& self, Collider& other,
                                 Vec3 normalTowardSelf) {
    if (e.trigger)
        NotifyTrigger(self, other, e.enter);
    else
        NotifyCollision(self, other, e.enter, e.point, normalTowardSelf);
}

template <class Listener, class Call>
void PhysicsWorld::Impl::ForEachListener(Collider& self, const char* what, Call&& call) {
    GameObject& object = self.gameObject();
    const auto& components = object.components();
    // Counting by index and reading the size each round lets a listener add components to its
    // object during the call. An std::exception thrown by one listener is logged, and the next one
    // still gets its call.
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

void PhysicsWorld::Impl::NotifyTrigger(Collider& self, Collider& other, bool enter) {
    ForEachListener<TriggerListener>(self, enter ? "OnTriggerEnter" : "OnTriggerExit",
                                     [&](TriggerListener& l) {
                                         if (enter)
                                             l.OnTriggerEnter(other);
                                         else
                                             l.OnTriggerExit(other);
                                     });
}

void PhysicsWorld::Impl::NotifyCollision(Collider& self, Collider& other, bool enter, Vec3 point,
                                         Vec3 normal) {
    const Collision collision{other, other.gameObject(), other.attachedRigidbody(), point, normal};
    ForEachListener<CollisionListener>(self, enter ? "OnCollisionEnter" : "OnCollisionExit",
                                       [&](CollisionListener& l) {
                                           if (enter)
                                               l.OnCollisionEnter(collision);
                                           else
                                               l.OnCollisionExit(collision);
                                       });
}

// Reads the manifolds directly: points of triggers and points beyond kContactOffset are included,
// and nothing is merged per pair.
std::vector<Vec3> PhysicsWorld::ContactPoints() const {
    std::vector<Vec3> points;
    btCollisionDispatcher& dispatcher = impl_->dispatcher;
    for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        for (int j = 0; j < manifold->getNumContacts(); ++j)
            points.push_back(FromBt(manifold->getContactPoint(j).getPositionWorldOnB()));
    }
    return points;
}

}  // namespace teller
