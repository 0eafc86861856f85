#pragma once
// Contact and trigger notifications.
//
// A component that wants to hear about its object's contacts derives from CollisionListener
// and/or TriggerListener beside Component, and overrides the calls it needs:
//
//     class Grinder : public Component, public CollisionListener {
//         void OnCollisionEnter(const Collision& c) override { ... c.gameObject ... }
//     };
//
// After each physics step the world calls every enabled listener on the objects of both
// colliders of a pair that began or stopped touching (per pair of colliders: a body of two
// colliders resting on the floor reports two contacts). Trigger pairs (either collider is a
// trigger) get OnTriggerEnter/OnTriggerExit, exactly once each per pass; solid pairs get
// OnCollisionEnter/OnCollisionExit. A collider that leaves the world (its object disabled or
// destroyed) while touching reports the exit to the other side, at once, while both are still
// alive; its own object hears nothing. References passed in are valid during the call only.

#include "platform/base/Math.h"

namespace teller {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider& collider;      // the other collider
    GameObject& gameObject;  // the other collider's object
    Rigidbody* rigidbody;    // the other collider's body, null for a static collider
    Vec3 point{0};           // world contact point (average of the touching points)
    Vec3 normal{0};          // unit, from the other collider towards this one
};

class CollisionListener {
public:
    virtual ~CollisionListener() = default;
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnCollisionExit(const Collision&) {}
};

class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
};

}  // namespace teller
