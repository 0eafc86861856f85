/*
 * Steers a camera object by its own transform, once per LateUpdate and only while a target is
 * held. `_typeCam` picks one of two step methods, and both read the target's current position and
 * move the camera part of the way from where it stands. The transform therefore carries the motion
 * from frame to frame. Apart from that, a win event from the level manager plays a particle
 * effect.
 */
#include "shell/CamFollower.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "shell/LevelManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CamFollower);

void CamFollower::Reflect(Fields& f) {
    f("_typeCam", _typeCam);
    f("Target", Target);
    f("_distance", _distance);
    f("_height", _height);
    f("_heightDamping", _heightDamping);
    f("_rotationDamping", _rotationDamping);
    f("_up", _up);
    f("_back", _back);
    f("_lookAtTarget", _lookAtTarget);
    f("_dropTarget", _dropTarget);
    f("_particleWin", _particleWin);
    f("_temp", _temp);
}

void CamFollower::Construct(Ref<LevelManager> levelManager) {
    levelManager_ = levelManager;
}

void CamFollower::OnStart() {
    if (LevelManager* m = levelManager_.Get())
        winHandler_ = m->OnLevelWin.Add([this](LevelManager&) {
            if (ParticleSystem* p = _particleWin.Get())
                p->Play();
        });
}

void CamFollower::LateUpdate() {
    // Both step methods dereference Target unchecked, so this test has to come first.
    if (!Target)
        return;
    const float dt = engine().time().deltaTime();
    if (_typeCam == TypeCam::Follower)
        FollowStep(dt);
    else if (_typeCam == TypeCam::Vector)
        VectorStep(dt);
}

void CamFollower::FollowStep(float dt) {
    Transform& self = transform();
    const Vec3 target = Target->transform().position();
    const float wantedAngle = math::Heading(Target->transform().rotation());
    const float wantedHeight = target.y + _height;

    const float angleNow = math::Heading(self.rotation());
    // Turns by a share of the remaining gap: at damping 0.6 and dt 0.02 that is 0.012, so a gap of
    // 90 degrees closes by 1.08. The clamp stops a long frame from overshooting.
    const float angle =
        angleNow + math::DeltaAngle(angleNow, wantedAngle) * math::Clamp01(_rotationDamping * dt);
    const float height =
        math::Lerp(self.position().y, wantedHeight, math::Clamp01(_heightDamping * dt));

    Vec3 position = target - math::AngleAxis(angle, math::kUp) * math::kForward * _distance;
    // Height is damped separately, so it replaces the y from the line above. LookAt comes last
    // because it needs the final position.
    position.y = height;
    self.SetPosition(position);
    self.LookAt(target);
}

void CamFollower::VectorStep(float dt) {
    Transform& self = transform();
    const Vec3 target = Target->transform().position();
    _temp = target + Vec3(0, _up, _back);
    // With dt 0.02 the camera covers 2% of the gap; from dt 1 upwards it lands on the goal.
    self.SetPosition(glm::mix(self.position(), _temp, math::Clamp01(dt)));
    if (_lookAtTarget)
        self.LookAt(target);
}

void CamFollower::SetStop() {
    if (_dropTarget)
        Target = Ref<GameObject>();
}

void CamFollower::SetCam(float distance, float height) {
    _distance = distance;
    _height = height;
}

}  // namespace teller
