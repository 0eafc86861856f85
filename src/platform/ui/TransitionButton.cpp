/*
 * Runs the press feedback as a small state machine: pointer changes and keys call Begin, and
 * Update moves factor_ towards its target and writes the scale. written_ remembers the last scale
 * set here, so a different value on the visual shows that something else has taken it over, and
 * the feedback drops to Idle.
 */
#include "platform/ui/TransitionButton.h"

#include <algorithm>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TransitionButton);

namespace {

float OutQuad(float t) {
    return 1 - (1 - t) * (1 - t);
}

// Goes past 1 and comes back: at t 0.5 with overshoot 1.70158 it gives 1 - 0.338 + 0.425, about
// 1.088.
float OutBack(float t, float overshoot) {
    const float u = t - 1;
    return 1 + (overshoot + 1) * u * u * u + overshoot * u * u;
}

}  // namespace

void TransitionButton::Reflect(Fields& f) {
    Button::Reflect(f);
    f("pressedScale", pressedScale);
    f("pressDuration", pressDuration);
    f("releaseDuration", releaseDuration);
    f("releaseOvershoot", releaseOvershoot);
    f("visual", visual);
}

Transform& TransitionButton::Visual() const {
    GameObject* v = visual.Get();
    return v ? v->transform() : transform();
}

void TransitionButton::Begin(Phase phase) {
    // The rest scale is taken only from Idle. Taken in mid-animation, it would be the shrunken
    // size, and the button would settle smaller after each quick press.
    if (phase_ == Phase::Idle) {
        baseScale_ = written_ = Visual().localScale();
        factor_ = 1;
    }
    phase_ = phase;
    from_ = factor_;
    progress_ = 0;
}

void TransitionButton::OnPressedChanged(bool pressed) {
    if (pressed) {
        Begin(Phase::Pressing);
    } else if (phase_ != Phase::Idle) {
        // A release in Idle is ignored, as the feedback has already given way or ended.
        Begin(Phase::Releasing);
    }
}

void TransitionButton::OnKey() {
    if (!Click())
        return;
    Begin(Phase::Pressing);
    releaseWhenPressed_ = true;
}

void TransitionButton::Update() {
    if (phase_ == Phase::Idle)
        return;
    Transform& v = Visual();
    if (v.localScale() != written_) {  // someone else is driving the scale now
        phase_ = Phase::Idle;
        factor_ = 1;
        releaseWhenPressed_ = false;
        return;
    }
    const float dt = engine().time().unscaledDeltaTime();
    const float duration = phase_ == Phase::Pressing ? pressDuration : releaseDuration;
    // A duration of zero or less finishes in one update and avoids the division.
    progress_ = duration > 0 ? std::min(1.0f, progress_ + dt / duration) : 1.0f;
    if (phase_ == Phase::Pressing) {
        factor_ = from_ + (pressedScale - from_) * OutQuad(progress_);
        if (progress_ >= 1 && releaseWhenPressed_) {
            releaseWhenPressed_ = false;
            // Begin leaves factor_ alone, so this frame still shows the fully pressed size.
            Begin(Phase::Releasing);
        }
    } else {
        factor_ = from_ + (1 - from_) * OutBack(progress_, releaseOvershoot);
        if (progress_ >= 1) {
            factor_ = 1;
            phase_ = Phase::Idle;
        }
    }
    written_ = baseScale_ * factor_;
    v.SetLocalScale(written_);
}

void TransitionButton::OnDisable() {
    Button::OnDisable();
    // The rest scale is put back only if the current one was written here; otherwise another
    // owner's value would be lost.
    if (phase_ != Phase::Idle && Visual().localScale() == written_)
        Visual().SetLocalScale(baseScale_);
    phase_ = Phase::Idle;
    factor_ = 1;
    releaseWhenPressed_ = false;
}

}  // namespace teller
