#pragma once
// TransitionButton: a Button with press feedback: it shrinks while held and springs back.
//
// While a press is held over it, its `visual` (its own object when unset) eases to pressedScale
// of its size over pressDuration; on release, or when the pointer slides off, it springs back
// with an overshoot over releaseDuration. A bound key plays one press and spring. The feedback
// runs on real time, so it also works while game time is frozen.
//
// The feedback gives way to anyone else who sets the visual's scale meanwhile (a panel growing
// or shrinking its elements): it stops at once and leaves that scale alone. Point `visual` at a
// child holding the picture when the button itself is one of a panel's scaled elements.

#include "platform/base/Math.h"
#include "platform/base/Object.h"
#include "platform/ui/Button.h"

namespace teller {

class GameObject;
class Transform;

class TransitionButton : public Button {
public:
    TELLER_COMPONENT(TransitionButton)
    float pressedScale = 0.9f;
    float pressDuration = 0.08f;        // seconds
    float releaseDuration = 0.3f;       // seconds
    float releaseOvershoot = 1.70158f;  // the spring's overshoot; 0 for none
    Ref<GameObject> visual;

    void Reflect(Fields& f) override;
    void OnKey() override;
    // The current feedback factor: 1 at rest, pressedScale when fully pressed.
    float feedbackScale() const { return factor_; }

protected:
    void Update() override;
    void OnDisable() override;
    void OnPressedChanged(bool pressed) override;

private:
    enum class Phase { Idle, Pressing, Releasing };
    Transform& Visual() const;
    void Begin(Phase phase);

    Phase phase_ = Phase::Idle;
    float factor_ = 1;
    float from_ = 1;
    float progress_ = 0;
    bool releaseWhenPressed_ = false;  // a key press: spring back as soon as it is down
    Vec3 baseScale_{1};
    Vec3 written_{1};
};

}  // namespace teller
