#pragma once
// Animator: plays an AnimatorController on a character and calls its animation events.
//
// Put it on the character's object and give it a controller (the "controller" field, an asset of
// kind "animator"). Game code drives it through parameters:
//
//     animator.SetBool("IsWalking", true);
//     animator.SetTrigger("Talk");   // stays set until a transition consumes it, or ResetTrigger
//
// Each Update it advances by the engine's scaled delta times its `speed` (so nothing moves, no
// transition fires and no event is called while the time scale is 0): it takes at most one
// transition, advances the current clip (and, during a cross-fade, the clip being faded out),
// writes the blended local poses of the animated parts and then calls the events passed.
//
// Events: each play of a clip calls each of its events once (a looping clip once per loop, also
// when one long frame passes several events). A clip being faded out still calls the events left
// in its current loop, never those of a new loop. An event calls the operation of that name on
// every component of this object that registers it (Component::ReflectAnimationEvents); a name
// that no component registers is logged once as an error.
//
// Channels that some clip of the controller animates are written every frame: a clip that does
// not key one of them puts that part back to the pose it had when the controller was bound.
// Parameters the controller does not declare still hold their values (so code can be tested
// without animation data) but are reported once when a controller is set.

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/base/Log.h"
#include "platform/scene/Component.h"

namespace teller {

class GameObject;

class Animator : public Component {
public:
    TELLER_COMPONENT(Animator)

    void Reflect(Fields& f) override {
        f("controller", controller_);
        f("speed", speed_);
    }

    const Asset<AnimatorController>& controller() const { return controller_; }
    // Starts the controller afresh in its default state; parameters it declares take their
    // defaults unless code has set them already.
    void SetController(Asset<AnimatorController> controller);
    float speed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed < 0 ? 0 : speed; }

    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    // Set and not yet consumed.
    bool GetTrigger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;

    // The state playing, or being faded into; empty without a controller.
    std::string_view stateName() const;
    bool isInTransition() const { return fade_.has_value(); }
    // Time in the current state over its clip's length (2.5: the middle of the third loop).
    float normalizedTime() const;
    // Jumps to a state now, without a cross-fade; an unknown name is logged and ignored.
    void Play(std::string_view state);

protected:
    void Update() override;

private:
    // One play of a state: entering a state (also the same one again) starts a new one.
    struct Playback {
        int state = 0;
        double elapsed = 0;         // clip seconds since the play began (state speed applied)
        int cycle = 0;              // loop of a looping clip
        std::size_t nextEvent = 0;  // next event to call within the cycle
    };
    struct Fade {
        Playback from;
        float elapsed = 0;
        float duration = 0;
    };
    struct Parameter {
        std::string name;
        ParameterKind kind;
        double value;
        bool declared;
    };
    struct Binding {
        Ref<GameObject> part;
        PartPose rest;
    };
    struct Pending {
        const AnimationClip* clip;
        const AnimationEvent* event;
    };

    // Binds parts and parameters to the controller when it changed since the last call.
    void EnsureSetUp();
    void Set(std::string_view name, ParameterKind kind, double value);
    double Get(std::string_view name, ParameterKind kind) const;
    Parameter* FindParameter(std::string_view name);
    const Parameter* FindParameter(std::string_view name) const;

    bool TryTransition(const AnimatorController& c);
    bool Ready(const AnimatorTransition& t) const;
    void Enter(int state, float fadeDuration);
    void Advance(Playback& play, double step, bool playingOut);
    void SamplePose(const Playback& play, std::vector<PartPose>& pose) const;
    void WritePose();
    void Dispatch(const std::vector<Pending>& events);

    void ReportOnce(LogLevel level, std::string message) const;
    std::string Describe() const;

    Asset<AnimatorController> controller_;
    float speed_ = 1;

    const AnimatorController* setUpFor_ = nullptr;
    std::vector<Parameter> parameters_;  // the controller's, in its order, then undeclared ones
    std::vector<Binding> bindings_;      // one per AnimatedPart of the controller
    Playback current_;
    std::optional<Fade> fade_;
    bool posed_ = false;
    std::vector<PartPose> pose_, fromPose_;
    std::vector<Pending> pending_;
    mutable std::set<std::string, std::less<>> reported_;
};

}  // namespace teller
