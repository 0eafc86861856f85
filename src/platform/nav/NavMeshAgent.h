#pragma once
// NavMeshAgent: walks its object over the navigation mesh to a destination.
//
//     agent.SetDestination(counter.position());
//     co_await WaitUntil([&] { return !agent.hasPath(); }, token);
//
// Each update (see NavigationSystem) it follows the corners of the shortest way through the
// mesh: its speed rises by `acceleration` up to `speed` (and, with auto braking, falls so as to
// stop at the end), it turns its facing toward the way it moves at `angularSpeed` degrees per
// second, and it keeps its object on the surface height (plus `baseOffset`). It never leaves
// the mesh, which keeps the agent radius away from obstacles.
//
// Arrival. With `stoppingDistance` 0 (the default) the agent ends exactly on the destination's
// x and z: once the end lies within this frame's step, it is put there, at surface height.
// With a stopping distance it stops that far from the end along the way.
//
// Where it goes. The destination is brought onto the mesh by looking up to the build's snap
// distance around it:
//   - over the walkable surface and reachable: pathStatus Complete, it walks there exactly;
//   - a little off the surface (inside an obstacle's margin, say) but near a reachable point:
//     Partial, it walks to that nearest point and stops; reachedDestination() stays false;
//   - farther off than the snap distance, or only in an area cut off from the agent: Invalid,
//     the agent stands. It tries again whenever the mesh is replaced or it is moved.
// A destination set before there is a mesh (or while the agent is off it) is kept, pathPending
// is true, and it is used as soon as the agent stands on a mesh.
//
// Frozen time (time scale 0) holds the agent where it is. Moving the object by code (or Warp)
// puts the agent where it was moved, onto the mesh, and it re-plans from there.

#include <vector>

#include "platform/nav/NavMesh.h"
#include "platform/scene/Component.h"

namespace teller {

class NavigationSystem;

class NavMeshAgent : public Component {
public:
    TELLER_COMPONENT(NavMeshAgent)
    void Reflect(Fields& f) override;

    void SetDestination(Vec3 target);
    // The destination as set (not as brought onto the mesh).
    Vec3 destination() const { return destination_; }
    // Forgets the destination; the agent stops where it is.
    void ResetPath();
    // Puts the agent at `position` (on the mesh: exact x and z when over the surface, else its
    // nearest point) with no speed, and re-plans toward the destination if it had not arrived.
    // False when there is no mesh near the position.
    bool Warp(Vec3 position);

    float speed() const { return speed_; }  // metres per second; 0 or less stands still
    void SetSpeed(float speed) { speed_ = speed; }
    float acceleration() const { return acceleration_; }  // m/s²; 0 or less changes at once
    void SetAcceleration(float acceleration) { acceleration_ = acceleration; }
    float angularSpeed() const { return angularSpeed_; }  // degrees per second
    void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
    float stoppingDistance() const { return stoppingDistance_; }
    void SetStoppingDistance(float distance) { stoppingDistance_ = distance; }
    bool autoBraking() const { return autoBraking_; }
    void SetAutoBraking(bool on) { autoBraking_ = on; }
    bool updateRotation() const { return updateRotation_; }
    void SetUpdateRotation(bool on) { updateRotation_ = on; }
    float baseOffset() const { return baseOffset_; }
    void SetBaseOffset(float offset) { baseOffset_ = offset; }
    // A stopped agent slows down and stands, keeping its path; clearing it walks on.
    bool isStopped() const { return stopped_; }
    void SetStopped(bool stopped) { stopped_ = stopped; }

    // Walking a path now (false once arrived, and while there is nowhere to go).
    bool hasPath() const { return hasPath_; }
    // A destination waits for a mesh (or for the agent to stand on one).
    bool pathPending() const { return pursuing_ && needsPlan_; }
    NavPathStatus pathStatus() const { return status_; }
    // Stands on the destination itself (within the stopping distance, if one is set).
    bool reachedDestination() const { return arrived_ && status_ == NavPathStatus::Complete; }
    // Along the way to its end; infinite when the destination cannot be reached.
    float remainingDistance() const;
    Vec3 velocity() const { return velocity_; }
    // The corner the agent is heading for.
    Vec3 steeringTarget() const { return steering_; }
    bool isOnNavMesh() const { return located_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavigationSystem;
    void Step(const NavMesh* mesh, float dt);
    void OnNavMeshReplaced();

    void Register();
    const NavMesh* currentMesh() const;
    // Catches up with the object's transform: places the agent on the mesh the first time, and
    // again whenever code moved the object. False when the agent is not on a mesh.
    bool Sync(const NavMesh& mesh);
    void Plan(const NavMesh& mesh);
    void Move(const NavMesh& mesh, float dt);
    void Arrive(bool onTarget);
    void Turn(Vec3 direction, float dt);
    void WriteTransform();
    Vec3 SeenPosition() const;

    // Authored.
    float speed_ = 3.5f;
    float acceleration_ = 8.0f;
    float angularSpeed_ = 120.0f;
    float stoppingDistance_ = 0.0f;
    bool autoBraking_ = true;
    bool updateRotation_ = true;
    float baseOffset_ = 0.0f;

    NavigationSystem* system_ = nullptr;
    Vec3 destination_{0};
    bool pursuing_ = false;  // a destination not reached yet
    bool needsPlan_ = false;
    bool stopped_ = false;
    bool hasPath_ = false;
    bool arrived_ = false;
    NavPathStatus status_ = NavPathStatus::None;

    bool located_ = false;
    std::vector<dtPolyRef> corridor_;  // front: the polygon the agent stands in
    dtPolyRef endPolygon_ = 0;
    Vec3 position_{0};  // on the surface, without the base offset
    Vec3 seen_{0};      // the object's position as last written or seen, without the offset
    Vec3 target_{0};    // where the path ends
    Vec3 steering_{0};
    Vec3 velocity_{0};
    float currentSpeed_ = 0;
    float remaining_ = 0;
};

}  // namespace teller
