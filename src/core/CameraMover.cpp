/*
 * Moves the camera between six fixed views, each with its own target object, duration, curve and
 * flag. The public methods only choose that set and await MoveAsync, which runs the tweens and
 * updates the flags when the turn ends. The flags therefore name the last view reached, not the
 * one being approached.
 */
#include "core/CameraMover.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CameraMover);

void CameraMover::Reflect(Fields& f) {
    f("lookingAtRoom", lookingAtRoom);
    f("lookingAtTable", lookingAtTable);
    f("lookingAtClient", lookingAtClient);
    f("lookingAtATM", lookingAtATM);
    f("lookingCloseAtATM", lookingCloseAtATM);
    f("lookingAtClientAtEnd", lookingAtClientAtEnd);
    f("cam", cam);
    f("toTableTime", toTableTime);
    f("toTableCurve", toTableCurve);
    f("toRoomTime", toRoomTime);
    f("toRoomCurve", toRoomCurve);
    f("toClientTime", toClientTime);
    f("toClientCurve", toClientCurve);
    f("toATMTime", toATMTime);
    f("toATMCurve", toATMCurve);
    f("closeToATMTime", closeToATMTime);
    f("closeToATMCurve", closeToATMCurve);
    f("toClientAtEndTime", toClientAtEndTime);
    f("toClientAtEndCurve", toClientAtEndCurve);
    f("lookAtTableTransform", lookAtTableTransform);
    f("lookAtRoomTransform", lookAtRoomTransform);
    f("lookAtClientTransform", lookAtClientTransform);
    f("lookAtATMTransform", lookAtATMTransform);
    f("lookCloseAtATMTransform", lookCloseAtATMTransform);
    f("lookAtClientAtEndTransform", lookAtClientAtEndTransform);
}

// The coroutine keeps view, curve and flag as references, so they must outlive the wait; the
// callers below pass members of this component.
Task<> CameraMover::MoveAsync(const Ref<GameObject>& view, float time, const AnimationCurve& curve,
                              bool defaultEaseForRotation, bool& flag) {
    const Vec3 position = view->transform().position();
    const Vec3 euler = view->transform().eulerAngles();
    auto& tweens = engine().RequireSystem<TweenSystem>();
    Transform& camera = cam->transform();
    tweens.Move(camera, position, time).SetEase(curve);
    // Only the turn is awaited. The move was started just before it with the same time, so the two
    // are meant to end together; giving them different times would let the flags change while the
    // camera still travels.
    Tween turn = tweens.Rotate(camera, euler, time);
    if (!defaultEaseForRotation)
        turn.SetEase(curve);
    co_await turn.Await(DestroyToken());
    // All six flags are cleared before the chosen one is set, because flag refers to one of them;
    // the other order would wipe it. Going from room to table, lookingAtRoom stays true for
    // toTableTime, then lookingAtTable takes over.
    lookingAtRoom = lookingAtTable = lookingAtClient = lookingAtATM = lookingCloseAtATM =
        lookingAtClientAtEnd = false;
    flag = true;
}

Task<> CameraMover::LookAtRoomAsync() {
    // This is the one view that passes true, so toRoomCurve shapes the movement while the rotation
    // keeps the tween's default ease.
    co_await MoveAsync(lookAtRoomTransform, toRoomTime, toRoomCurve, true, lookingAtRoom);
}
Task<> CameraMover::LookAtClientAsync() {
    co_await MoveAsync(lookAtClientTransform, toClientTime, toClientCurve, false, lookingAtClient);
}
Task<> CameraMover::LookAtTableAsync() {
    co_await MoveAsync(lookAtTableTransform, toTableTime, toTableCurve, false, lookingAtTable);
}
Task<> CameraMover::LookAtATMAsync() {
    co_await MoveAsync(lookAtATMTransform, toATMTime, toATMCurve, false, lookingAtATM);
}
Task<> CameraMover::LookCloseAtATMAsync() {
    co_await MoveAsync(lookCloseAtATMTransform, closeToATMTime, closeToATMCurve, false,
                       lookingCloseAtATM);
}
Task<> CameraMover::LookAtClientAtEndAsync() {
    co_await MoveAsync(lookAtClientAtEndTransform, toClientAtEndTime, toClientAtEndCurve, false,
                       lookingAtClientAtEnd);
}

void CameraMover::Validate(FieldErrors& errors) const {
    // Each move is awaited; a negative length is no length at all.
    const std::pair<const char*, float> times[] = {
        {"toTableTime", toTableTime},       {"toRoomTime", toRoomTime},
        {"toClientTime", toClientTime},     {"toATMTime", toATMTime},
        {"closeToATMTime", closeToATMTime}, {"toClientAtEndTime", toClientAtEndTime}};
    // The minimum is 0, so a time of 0 is accepted and -0.5 is not.
    for (const auto& [name, seconds] : times)
        errors.RequireAtLeast(name, seconds, 0);
}

}  // namespace teller
