#pragma once
// CamFollower: moves its camera after a target, after every other update of the frame.
//
// Follower: stays `_distance` behind the target and `_height` above it, turning after the
// target's heading and rising after its height with the two dampings (rates per second).
// Vector: eases towards the target plus (0, `_up`, `_back`) by the frame's time each frame, and
// looks at the target with `_lookAtTarget`. NotWork: stands still. `_particleWin` plays when the
// level is won.

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/base/Object.h"
#include "platform/reflect/Fields.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"

namespace teller {

enum class TypeCam { NotWork = 0, Follower = 1, Vector = 2 };

}  // namespace teller

TELLER_ENUM(teller::TypeCam, "NotWork", "Follower", "Vector");

namespace teller {

class LevelManager;

class CamFollower : public Component {
public:
    TELLER_COMPONENT(CamFollower)
    void Reflect(Fields& f) override;
    void Construct(Ref<LevelManager> levelManager);

    // Lets go of the target when `_dropTarget` is set; the camera then stops.
    void SetStop();
    void SetCam(float distance, float height);

    Ref<GameObject> Target;  // followed by its transform

    // One follow step of dt seconds, and one vector step (LateUpdate runs them).
    void FollowStep(float dt);
    void VectorStep(float dt);

protected:
    void OnStart() override;
    void LateUpdate() override;

private:
    TypeCam _typeCam = TypeCam::NotWork;
    float _distance = 2;
    float _height = 2;
    float _heightDamping = 2;
    float _rotationDamping = 0.6f;
    float _up = 0;
    float _back = 0;
    bool _lookAtTarget = false;
    bool _dropTarget = false;
    Ref<ParticleSystem> _particleWin;
    Vec3 _temp{0};

    Ref<LevelManager> levelManager_;
    Subscription winHandler_;
};

}  // namespace teller
