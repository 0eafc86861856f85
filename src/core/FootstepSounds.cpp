#include "core/FootstepSounds.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(FootstepSounds);

void FootstepSounds::Reflect(Fields& f) {
    f("steps", steps_);
    f("minSpeed", minSpeed_);
}

void FootstepSounds::OnEnable() {
    last_ = transform().position();
}

void FootstepSounds::Update() {
    const Vec3 now = transform().position();
    const float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;  // paused: the steps keep their state
    // Over the floor only: a character lifted or sat down does not step.
    const Vec2 moved{now.x - last_.x, now.z - last_.z};
    last_ = now;
    const bool walking = glm::length(moved) / dt > minSpeed_;
    if (walking && voice_ == 0)
        voice_ = PlayLoop(*this, steps_);
    else if (!walking)
        StopSound(*this, voice_);
}

void FootstepSounds::OnDisable() {
    StopSound(*this, voice_);
}

}  // namespace teller
