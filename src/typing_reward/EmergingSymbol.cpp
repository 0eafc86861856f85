/*
 * Animates a placed symbol with tweens and removes it at the end. Emerge moves it along one local
 * axis and then shakes its scale; Disappear shrinks it to nothing and then destroys its object.
 * Type decides which set of authored values applies in both, and Validate checks the durations of
 * that set only.
 */
#include "typing_reward/EmergingSymbol.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

TELLER_REGISTER_COMPONENT(EmergingSymbol);

void EmergingSymbol::Validate(FieldErrors& errors) const {
    // Digits rise along z, letters along y: only the times of the symbol's own kind are used.
    if (Type == SymbolType::Number) {
        errors.RequireAbove("moveTime", moveTime, 0);
        errors.RequireAbove("scaleTime", scaleTime, 0);
    } else {
        errors.RequireAbove("moveTimeY", moveTimeY, 0);
        errors.RequireAbove("scaleTimeY", scaleTimeY, 0);
    }
}

void EmergingSymbol::Reflect(Fields& f) {
    f("Type", Type);
    f("Size", Size);
    f("letter", letter);
    f("startPositionZ", startPositionZ);
    f("endPositionZ", endPositionZ);
    f("moveTime", moveTime);
    f("scaleTime", scaleTime);
    f("startPositionY", startPositionY);
    f("endPositionY", endPositionY);
    f("moveTimeY", moveTimeY);
    f("scaleTimeY", scaleTimeY);
}

void EmergingSymbol::Emerge() {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    const bool digit = Type == SymbolType::Number;
    // The target is a local coordinate, so the symbol rises relative to its parent, wherever that
    // stands.
    Tween rise = digit ? tweens.MoveLocalZ(transform(), endPositionZ, moveTime)
                       : tweens.MoveLocalY(transform(), endPositionY, moveTimeY);
    const float shakeTime = digit ? scaleTime : scaleTimeY;
    Transform* self = &transform();
    TweenSystem* system = &tweens;
    // The shake is chained to the end of the rise, not run beside it: with a moveTime of 0.5 and a
    // scaleTime of 0.3, a digit is done after 0.8 seconds.
    rise.OnComplete(
        [self, system, shakeTime] { system->ShakeScale(*self, shakeTime, 0.5f, 10, 1.0f, true); });
}

void EmergingSymbol::Disappear() {
    auto& tweens = engine().RequireSystem<TweenSystem>();
    // A digit shrinks over its move time, a letter over its scale time; Validate requires both to
    // be above 0 for their kind.
    const float time = Type == SymbolType::Number ? moveTime : scaleTimeY;
    GameObject* self = &gameObject();
    tweens.Scale(transform(), Vec3(0), time).OnComplete([self] {
        // Destruction goes through the scene that owns the object, so an object in no scene is
        // left alone.
        if (self->scene())
            self->scene()->Destroy(*self);
    });
}

}  // namespace teller
