#pragma once
// CameraMover: moves the virtual camera's object between the six fixed views of the bank.
//
// Each move tweens the camera object's world position (eased by the view's curve) and its
// rotation the shortest way (by the same curve, but for the room view, which turns with the
// default ease), waits for the turn, then marks that view as the one shown.

#include "platform/base/AnimationCurve.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller {

class CameraMover : public Component {
public:
    TELLER_COMPONENT(CameraMover)
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    Task<> LookAtRoomAsync();
    Task<> LookAtClientAsync();
    Task<> LookAtTableAsync();
    Task<> LookAtATMAsync();
    Task<> LookCloseAtATMAsync();
    Task<> LookAtClientAtEndAsync();

    bool lookingAtRoom = true;
    bool lookingAtTable = false;
    bool lookingAtClient = false;
    bool lookingAtATM = false;
    bool lookingCloseAtATM = false;
    bool lookingAtClientAtEnd = false;

private:
    Task<> MoveAsync(const Ref<GameObject>& view, float time, const AnimationCurve& curve,
                     bool defaultEaseForRotation, bool& flag);

    Ref<GameObject> cam;
    float toTableTime = 0, toRoomTime = 0, toClientTime = 0, toATMTime = 0, closeToATMTime = 0,
          toClientAtEndTime = 0;
    AnimationCurve toTableCurve, toRoomCurve, toClientCurve, toATMCurve, closeToATMCurve,
        toClientAtEndCurve;
    Ref<GameObject> lookAtTableTransform, lookAtRoomTransform, lookAtClientTransform,
        lookAtATMTransform, lookCloseAtATMTransform, lookAtClientAtEndTransform;
};

}  // namespace teller
