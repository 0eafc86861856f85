/*
 * Moves an object over the navigation mesh toward a destination. Each Step first lets Sync find
 * the agent again if something else moved the object, then plans if needed, moves, and writes the
 * transform. The agent's own position lies on the surface, baseOffset_ below the object, and the
 * front of corridor_ must be the polygon that holds it. Changes of mesh, place or destination only
 * set flags such as located_ and needsPlan_, which the next Sync and Plan act on.
 */
#include "platform/nav/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/di/ComponentRegistry.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(NavMeshAgent);

namespace {

// Closer than this, the object is taken to stand where the agent left it.
constexpr float kMovedTolerance = 1e-4f;
// A corner this near counts as reached even by an agent that does not move.
constexpr float kCornerReached = 1e-4f;

// Ignores height, so speeds and distances are measured on the ground plane.
float FlatLength(Vec3 v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Stops at the goal instead of passing it: from 2.8 toward 3 with a step of 0.5 gives 3.
float Approach(float value, float goal, float maxDelta) {
    if (value < goal)
        return std::min(goal, value + maxDelta);
    return std::max(goal, value - maxDelta);
}

}  // namespace

void NavMeshAgent::Reflect(Fields& f) {
    f("speed", speed_);
    f("acceleration", acceleration_);
    f("angularSpeed", angularSpeed_);
    f("stoppingDistance", stoppingDistance_);
    f("autoBraking", autoBraking_);
    f("updateRotation", updateRotation_);
    f("baseOffset", baseOffset_);
}

void NavMeshAgent::OnEnable() {
    located_ = false;  // the object may have moved while the agent was off
    Register();
}

// May be called repeatedly: it does nothing once a system is held or while the agent is off. That
// lets SetDestination and Warp try again.
void NavMeshAgent::Register() {
    if (system_ || !isActiveAndEnabled())
        return;
    Scene* scene = gameObject().scene();
    if (!scene || !scene->engine())
        return;
    system_ = scene->engine()->GetSystem<NavigationSystem>();
    if (system_)
        system_->Register(*this);
}

// The destination and pursuing_ stay, so an agent switched on again is located anew and plans its
// way to the same target.
void NavMeshAgent::OnDisable() {
    if (system_)
        system_->Unregister(*this);
    system_ = nullptr;
    currentSpeed_ = 0;
    velocity_ = Vec3(0);
}

const NavMesh* NavMeshAgent::currentMesh() const {
    return system_ ? system_->navMesh() : nullptr;
}

void NavMeshAgent::SetDestination(Vec3 target) {
    destination_ = target;
    pursuing_ = true;
    needsPlan_ = true;
    hasPath_ = false;
    arrived_ = false;
    status_ = NavPathStatus::None;
    Register();  // in case the navigation system came after the agent
    // Planning at once gives the caller a status on return. Without a mesh, or off it, needsPlan_
    // stays set for a later Step. The current speed is kept, so a new target does not halt a
    // walking agent.
    if (const NavMesh* mesh = currentMesh(); mesh && Sync(*mesh))
        Plan(*mesh);
}

void NavMeshAgent::ResetPath() {
    pursuing_ = false;
    needsPlan_ = false;
    hasPath_ = false;
    arrived_ = false;
    status_ = NavPathStatus::None;
    currentSpeed_ = 0;
    velocity_ = Vec3(0);
    remaining_ = 0;
}

bool NavMeshAgent::Warp(Vec3 position) {
    Register();
    const NavMesh* mesh = currentMesh();
    if (!mesh)
        return false;
    const NavLocation at = mesh->FindNearest(position);
    if (!at)
        return false;
    // Only the transform is set here. Sync then notices the jump, finds the new polygon and asks
    // for a new plan if a destination is being pursued.
    transform().SetPosition(at.position + Vec3(0, baseOffset_, 0));
    currentSpeed_ = 0;
    velocity_ = Vec3(0);
    if (Sync(*mesh) && needsPlan_)
        Plan(*mesh);
    return true;
}

float NavMeshAgent::remainingDistance() const {
    if (status_ == NavPathStatus::Invalid)
        return std::numeric_limits<float>::infinity();
    // An agent that stopped short still reports the distance left to the target; one without a
    // path reports 0.
    return hasPath_ || arrived_ ? remaining_ : 0.0f;
}

void NavMeshAgent::OnNavMeshReplaced() {
    // Polygons of the old mesh mean nothing on the new one: find the agent again, then re-plan.
    located_ = false;
    corridor_.clear();
    endPolygon_ = 0;
    if (pursuing_)
        needsPlan_ = true;
}

Vec3 NavMeshAgent::SeenPosition() const {
    return transform().position() - Vec3(0, baseOffset_, 0);
}

bool NavMeshAgent::Sync(const NavMesh& mesh) {
    const Vec3 seen = SeenPosition();
    // Compares with what the agent last saw of the object, not with position_, so its own moves do
    // not count as a displacement.
    if (located_ && glm::distance(seen, seen_) <= kMovedTolerance)
        return true;
    seen_ = seen;
    const NavLocation at = mesh.FindNearest(seen);
    located_ = static_cast<bool>(at);
    if (!located_) {
        corridor_.clear();
        currentSpeed_ = 0;
        velocity_ = Vec3(0);
        return false;
    }
    position_ = at.position;
    corridor_.assign(1, at.polygon);
    // Arrival survives only if the agent still stands exactly on the target; anyone pushing it
    // away ends it.
    arrived_ = arrived_ && position_.x == target_.x && position_.z == target_.z;
    if (pursuing_)
        needsPlan_ = true;
    return true;
}

void NavMeshAgent::Plan(const NavMesh& mesh) {
    needsPlan_ = false;
    if (!pursuing_ || !located_)
        return;
    NavLocation from;
    from.polygon = corridor_.front();
    from.position = position_;
    from.overPolygon = true;
    NavMesh::Route route = mesh.PlanRoute(from, destination_);
    status_ = route.status;
    arrived_ = false;
    // pursuing_ stays set, so a new mesh or a displacement brings another attempt.
    if (route.status == NavPathStatus::Invalid) {
        hasPath_ = false;
        currentSpeed_ = 0;
        velocity_ = Vec3(0);
        return;
    }
    corridor_ = std::move(route.corridor);
    endPolygon_ = corridor_.back();
    target_ = route.end;
    hasPath_ = true;
    const NavMesh::Corners corners = mesh.FindCorners(position_, target_, corridor_);
    remaining_ = 0;
    for (std::size_t i = 1; i < corners.points.size(); ++i)
        remaining_ += FlatLength(corners.points[i] - corners.points[i - 1]);
    // Corner 0 is the agent's own position, so the first point to head for is corner 1.
    steering_ = corners.points.size() > 1 ? corners.points[1] : target_;
}

void NavMeshAgent::Move(const NavMesh& mesh, float dt) {
    if (!hasPath_) {
        currentSpeed_ = 0;
        velocity_ = Vec3(0);
        return;
    }
    const NavMesh::Corners corners = mesh.FindCorners(position_, target_, corridor_);
    const std::size_t count = corners.points.size();
    if (count < 2) {
        needsPlan_ = true;  // the corridor no longer holds; find the way again next update
        return;
    }
    remaining_ = 0;
    // Summed anew at every move, since sliding along edges can change the way. If the corner list
    // was cut short, this covers only the listed part.
    for (std::size_t i = 1; i < count; ++i)
        remaining_ += FlatLength(corners.points[i] - corners.points[i - 1]);
    const bool stopsShort = stoppingDistance_ > 0;
    if (corners.complete && stopsShort && remaining_ <= stoppingDistance_) {
        Arrive(false);
        return;
    }

    const float topSpeed = std::max(0.0f, speed_);
    float wanted = stopped_ ? 0.0f : topSpeed;
    // Brakes by v = sqrt(2 * a * d), the highest speed from which the agent can still stop in
    // distance d. With acceleration 8, 1.5 m remaining and a stopping distance of 0.5, that is
    // sqrt(2 * 8 * 1) = 4. A list cut short is skipped, as its end is not the place to stop.
    if (autoBraking_ && acceleration_ > 0 && corners.complete)
        wanted = std::min(
            wanted, std::sqrt(2 * acceleration_ * std::max(0.0f, remaining_ - stoppingDistance_)));
    currentSpeed_ =
        acceleration_ > 0 ? Approach(currentSpeed_, wanted, acceleration_ * dt) : wanted;
    currentSpeed_ = std::min(currentSpeed_, topSpeed);  // a lowered speed holds at once

    float step = currentSpeed_ * dt;
    bool stopsHere = false;
    // Shortens the last step so that the agent halts on the stopping distance, not inside it.
    if (corners.complete && stopsShort && step >= remaining_ - stoppingDistance_) {
        step = remaining_ - stoppingDistance_;
        stopsHere = true;
    }

    // Walk the corners: a step may pass one or more of them.
    Vec3 at = position_;
    Vec3 heading(0);
    float walked = 0;
    bool reachedEnd = false;
    std::size_t next = 1;
    // With corners 0.3 and 1 m along the way and a step of 0.5, the first pass uses 0.3 to reach
    // the corner and the second walks the other 0.2 toward the next.
    while (next < count) {
        const Vec3 corner = corners.points[next];
        Vec3 leg = corner - at;
        // The leg is flattened because the step is a ground distance; MoveAlong supplies the
        // height.
        leg.y = 0;
        const float length = FlatLength(leg);
        if (length > 1e-6f)
            heading = leg / length;
        if (length <= step || length <= kCornerReached) {
            at = mesh.MoveAlong(corridor_, at, corner);
            walked += length;
            step -= length;
            if (next == count - 1) {
                reachedEnd = corners.complete;
                break;
            }
            ++next;
            continue;
        }
        at = mesh.MoveAlong(corridor_, at, at + heading * step);
        walked += step;
        break;
    }
    position_ = at;
    velocity_ = heading * currentSpeed_;
    steering_ = corners.points[std::min(next, count - 1)];
    remaining_ = std::max(0.0f, remaining_ - walked);

    if (reachedEnd && !stopsShort) {
        position_ = target_;  // exactly the end's x and z, at surface height
        Arrive(true);
    } else if (stopsHere) {
        Arrive(false);
    }
    // A zero direction makes Turn keep the facing, so an agent that did not walk does not rotate.
    Turn(walked > 0 ? heading : Vec3(0), dt);
}

// Clearing pursuing_ ends the errand: an agent pushed away afterwards does not walk back. When it
// stopped short, remaining_, the corridor and the steering point stay as they are.
void NavMeshAgent::Arrive(bool onTarget) {
    hasPath_ = false;
    pursuing_ = false;
    arrived_ = true;
    currentSpeed_ = 0;
    velocity_ = Vec3(0);
    if (onTarget) {
        remaining_ = 0;
        // Move has just put position_ on the target, so the corridor must begin with the target's
        // polygon.
        corridor_.assign(1, endPolygon_);
        steering_ = target_;
    }
}

void NavMeshAgent::Turn(Vec3 direction, float dt) {
    if (!updateRotation_ || angularSpeed_ <= 0 || FlatLength(direction) < 1e-6f)
        return;
    const Quat facing = transform().rotation();
    const Quat wanted = math::LookRotation(Vec3(direction.x, 0, direction.z));
    // Limits the turn to this frame's share of angularSpeed_, so a sharp corner is rounded over
    // several updates.
    transform().SetRotation(math::RotateTowards(facing, wanted, angularSpeed_ * dt));
}

void NavMeshAgent::WriteTransform() {
    const Vec3 world = position_ + Vec3(0, baseOffset_, 0);
    if (transform().position() != world)
        transform().SetPosition(world);
    // Read back from the transform, not copied from position_, so that rounding there is not taken
    // for a move by someone else in the next Sync.
    seen_ = SeenPosition();
}

void NavMeshAgent::Step(const NavMesh* mesh, float dt) {
    if (!mesh || !Sync(*mesh))
        return;
    if (needsPlan_)
        Plan(*mesh);
    // With no time passed, the agent is still located and planned for, but neither moves nor
    // writes its transform.
    if (dt <= 0)
        return;
    Move(*mesh, dt);
    WriteTransform();
}

}  // namespace teller
