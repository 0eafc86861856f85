/*
 * Plays an AnimatorController on the parts under one object. Update takes at most one transition,
 * advances the current state and the one fading out, writes the blended pose, and only then calls
 * the events it reached. EnsureSetUp rebuilds parameters, part bindings and playback when the
 * controller changes; the parameter accessors, Play and the state queries run it first, so they
 * work before the first Update. State, part and parameter indices refer to the controller in
 * setUpFor_ and mean nothing for another one.
 */
#include "platform/anim/Animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "platform/anim/AnimationEvents.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Animator);

namespace {

// Calls the registered operations of one name and remembers whether any exists.
class EventCaller : public AnimationEvents {
public:
    // Keeps a view of the name, so the event's string must outlive this object.
    explicit EventCaller(std::string_view wanted) : wanted_(wanted) {}
    void operator()(std::string_view name, const std::function<void()>& operation) override {
        if (name != wanted_)
            return;
        found_ = true;
        // A failure is kept for Dispatch to log, so that one throwing operation does not stop the
        // others of the same name.
        try {
            operation();
        } catch (const std::exception& e) {
            failures_.emplace_back(e.what());
        } catch (...) {
            failures_.emplace_back("an exception that is not a std::exception");
        }
    }
    bool found() const { return found_; }
    const std::vector<std::string>& failures() const { return failures_; }

private:
    std::string_view wanted_;
    bool found_ = false;
    std::vector<std::string> failures_;
};

// Parameters of every kind are held as a double, with bools and triggers set as 0 or 1. Greater
// and Less are strict: a value of 3 against a threshold of 3 satisfies neither.
bool Holds(const TransitionCondition& condition, double value) {
    using Test = TransitionCondition::Test;
    switch (condition.test) {
        case Test::IsTrue:
        case Test::TriggerSet:
            return value != 0;
        case Test::IsFalse:
            return value == 0;
        case Test::Greater:
            return value > condition.threshold;
        case Test::Less:
            return value < condition.threshold;
        case Test::Equal:
            return value == condition.threshold;
        case Test::NotEqual:
            return value != condition.threshold;
    }
    return false;
}

}  // namespace

void Animator::SetController(Asset<AnimatorController> controller) {
    controller_ = std::move(controller);
    // Forgetting the old pointer makes EnsureSetUp rebuild even when the same controller is set
    // again, which restarts it in its default state.
    setUpFor_ = nullptr;
    EnsureSetUp();
}

void Animator::EnsureSetUp() {
    const AnimatorController* c = controller_.Get();
    // With no controller, leftover bindings show that an earlier one still has to be cleared away.
    if (c == setUpFor_ && (c || bindings_.empty()))
        return;
    setUpFor_ = c;

    std::vector<Parameter> before = std::move(parameters_);
    parameters_.clear();
    // Declared parameters come first and in the controller's order, because transition conditions
    // index parameters_ directly. Undeclared ones are appended below, so they do not shift those
    // indices.
    if (c)
        for (const AnimatorParameter& p : c->parameters)
            parameters_.push_back({p.name, p.kind, p.defaultValue, true});
    for (Parameter& old : before) {
        if (Parameter* p = FindParameter(old.name)) {
            // A value set earlier wins over the default if the kind agrees: a float set to 2
            // before the controller arrived stays 2. If the kind differs, the new default stands.
            if (p->kind == old.kind)
                p->value = old.value;
        } else {
            // Kept even though this controller does not know it, so a later controller that
            // declares the name can pick up the value.
            old.declared = false;
            parameters_.push_back(std::move(old));
        }
    }

    // A part bound before keeps the rest pose it had then, not the pose it was animated to.
    std::vector<Binding> previous = std::move(bindings_);
    bindings_.clear();
    current_ = Playback{c ? c->defaultState : 0};
    fade_.reset();
    // Makes the next Update write a pose even if no time passes.
    posed_ = false;
    if (!c)
        return;
    for (const AnimatedPart& part : c->parts) {
        // The binding is added before the part is looked up, so a missing part still takes its
        // slot. bindings_[i] must match the controller's parts[i], since WritePose and the tracks
        // use the same index for both.
        Binding& b = bindings_.emplace_back();
        Transform* t = transform().Find(part.path);
        if (!t) {
            ReportOnce(LogLevel::Error, fmt::format("{} has no part \"{}\", which {} animates",
                                                    Describe(), part.path, c->file));
            continue;
        }
        b.part = Ref<GameObject>(t->gameObject());
        b.rest = {t->localPosition(), t->localRotation(), t->localScale()};
        for (const Binding& old : previous)
            if (old.part == b.part)
                b.rest = old.rest;
    }
}

Animator::Parameter* Animator::FindParameter(std::string_view name) {
    for (Parameter& p : parameters_)
        if (p.name == name)
            return &p;
    return nullptr;
}

const Animator::Parameter* Animator::FindParameter(std::string_view name) const {
    return const_cast<Animator*>(this)->FindParameter(name);
}

void Animator::Set(std::string_view name, ParameterKind kind, double value) {
    EnsureSetUp();
    Parameter* p = FindParameter(name);
    if (!p) {
        // Without a controller there is no list of names to check against, so the value is stored
        // silently.
        if (setUpFor_)
            ReportOnce(LogLevel::Warning, fmt::format("{}: {} declares no parameter \"{}\"",
                                                      Describe(), setUpFor_->file, name));
        // Stored despite the warning: Get returns it, and this first call fixes its kind.
        parameters_.push_back({std::string(name), kind, value, false});
        return;
    }
    if (p->kind != kind) {
        ReportOnce(LogLevel::Error,
                   fmt::format("{}: parameter \"{}\" is a {}, not a {}", Describe(), name,
                               ParameterKindName(p->kind), ParameterKindName(kind)));
        return;
    }
    p->value = value;
}

double Animator::Get(std::string_view name, ParameterKind kind) const {
    // Reading may be the first use of a controller given through the fields.
    const_cast<Animator*>(this)->EnsureSetUp();
    const Parameter* p = FindParameter(name);
    // A name that was never set or declared reads as 0, or false, without a report.
    if (!p)
        return 0;
    if (p->kind != kind) {
        ReportOnce(LogLevel::Error,
                   fmt::format("{}: parameter \"{}\" is a {}, not a {}", Describe(), name,
                               ParameterKindName(p->kind), ParameterKindName(kind)));
        return 0;
    }
    return p->value;
}

void Animator::SetBool(std::string_view name, bool value) {
    Set(name, ParameterKind::Bool, value ? 1 : 0);
}
bool Animator::GetBool(std::string_view name) const {
    return Get(name, ParameterKind::Bool) != 0;
}
void Animator::SetTrigger(std::string_view name) {
    // Stays set until a transition that tests it is taken or ResetTrigger clears it.
    Set(name, ParameterKind::Trigger, 1);
}
void Animator::ResetTrigger(std::string_view name) {
    Set(name, ParameterKind::Trigger, 0);
}
bool Animator::GetTrigger(std::string_view name) const {
    return Get(name, ParameterKind::Trigger) != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
    Set(name, ParameterKind::Float, value);
}
float Animator::GetFloat(std::string_view name) const {
    return static_cast<float>(Get(name, ParameterKind::Float));
}
void Animator::SetInteger(std::string_view name, int value) {
    Set(name, ParameterKind::Int, value);
}
int Animator::GetInteger(std::string_view name) const {
    return static_cast<int>(Get(name, ParameterKind::Int));
}

std::string_view Animator::stateName() const {
    const_cast<Animator*>(this)->EnsureSetUp();
    // The view leads into the controller's own string and lasts no longer than the controller.
    return setUpFor_ ? std::string_view(setUpFor_->states[current_.state].name)
                     : std::string_view{};
}

float Animator::normalizedTime() const {
    const_cast<Animator*>(this)->EnsureSetUp();
    if (!setUpFor_)
        return 0;
    // Not wrapped or clamped: 5 seconds into a 2 second clip gives 2.5. An exit time of 2.5 on a
    // looping clip therefore waits for two and a half cycles.
    return static_cast<float>(current_.elapsed / setUpFor_->states[current_.state].clip->length);
}

void Animator::Play(std::string_view state) {
    EnsureSetUp();
    if (!setUpFor_)
        return;
    const int index = setUpFor_->FindState(state);
    if (index < 0) {
        ReportOnce(LogLevel::Error, fmt::format("{}: {} has no state \"{}\" to play", Describe(),
                                                setUpFor_->file, state));
        return;
    }
    // Switches without a fade and drops one in progress. Playing the state that is already current
    // restarts it.
    Enter(index, 0);
}

void Animator::Enter(int state, float fadeDuration) {
    // The outgoing playback must be copied into fade_ before current_ is overwritten below. The
    // test also keeps the duration that WritePose divides by above zero.
    if (fadeDuration > 0)
        fade_ = Fade{current_, 0, fadeDuration};
    else
        fade_.reset();
    current_ = Playback{state};
}

// All conditions must hold together, and the exit time is measured on the current state even for
// an any-state transition. With neither, the transition is ready at once.
bool Animator::Ready(const AnimatorTransition& t) const {
    if (t.exitTime && normalizedTime() < *t.exitTime)
        return false;
    for (const TransitionCondition& condition : t.conditions)
        if (!Holds(condition, parameters_[condition.parameter].value))
            return false;
    return true;
}

bool Animator::TryTransition(const AnimatorController& c) {
    const AnimatorTransition* chosen = nullptr;
    // Any-state transitions come before the state's own, and within each list the first ready one
    // wins, so the order in the controller is the priority.
    for (const AnimatorTransition& t : c.anyState) {
        // Without this, a condition that stays true, such as a bool, would keep re-entering the
        // state it leads to.
        if (t.to == current_.state && !t.canTransitionToSelf)
            continue;
        if (Ready(t)) {
            chosen = &t;
            break;
        }
    }
    if (!chosen) {
        for (const AnimatorTransition& t : c.states[current_.state].transitions) {
            if (Ready(t)) {
                chosen = &t;
                break;
            }
        }
    }
    if (!chosen)
        return false;
    // Only the triggers of the transition taken are used up; others stay set for a later one.
    for (const TransitionCondition& condition : chosen->conditions)
        if (condition.test == TransitionCondition::Test::TriggerSet)
            parameters_[condition.parameter].value = 0;
    Enter(chosen->to, chosen->duration);
    return true;
}

void Animator::Advance(Playback& play, double step, bool playingOut) {
    const AnimationClip& clip = *setUpFor_->states[play.state].clip;
    play.elapsed += step;
    const double length = clip.length;
    // One pass per cycle touched, so a long step skips no events. With length 1 and an event at
    // 0.5, moving from 0.9 to 2.7 queues it twice, for 1.5 and 2.5.
    for (;;) {
        // Multiplied out each time, not summed, so that rounding does not build up over many
        // cycles.
        const double cycleStart = clip.loop ? play.cycle * length : 0;
        const double local = std::min(play.elapsed - cycleStart, length);
        while (play.nextEvent < clip.events.size() && clip.events[play.nextEvent].time <= local)
            pending_.push_back({&clip, &clip.events[play.nextEvent++]});
        // A clip that does not loop ends here. Its elapsed time keeps growing, but nextEvent is
        // not reset, so each event is queued at most once per play.
        if (!clip.loop || play.elapsed < cycleStart + length)
            return;
        // The cycle count stays put, so later calls return here with nothing to queue. The pose
        // does not need the count, because TimeAt wraps the elapsed time itself.
        if (playingOut) {
            // Keeps looping for the pose, but its events belong to a play that has ended.
            play.nextEvent = clip.events.size();
            return;
        }
        ++play.cycle;
        play.nextEvent = 0;
    }
}

void Animator::SamplePose(const Playback& play, std::vector<PartPose>& pose) const {
    const AnimatorState& state = setUpFor_->states[play.state];
    const float time = state.clip->TimeAt(play.elapsed);
    // trackParts gives, for each track of the clip, its index among the controller's parts; `pose`
    // must have one entry per part.
    for (std::size_t i = 0; i < state.clip->tracks.size(); ++i)
        state.clip->tracks[i].Sample(time, pose[state.trackParts[i]]);
}

void Animator::WritePose() {
    const std::size_t n = bindings_.size();
    pose_.resize(n);
    // Starting from the rest pose returns a channel that this clip does not key to rest, where it
    // would otherwise keep what the previous state left.
    for (std::size_t i = 0; i < n; ++i)
        pose_[i] = bindings_[i].rest;
    SamplePose(current_, pose_);
    if (fade_) {
        fromPose_.resize(n);
        for (std::size_t i = 0; i < n; ++i)
            fromPose_[i] = bindings_[i].rest;
        SamplePose(fade_->from, fromPose_);
        const float w = std::clamp(fade_->elapsed / fade_->duration, 0.0f, 1.0f);
        // Both poses are complete, so a part keyed by only one of the two states blends to or from
        // its rest pose.
        for (std::size_t i = 0; i < n; ++i) {
            pose_[i].position = glm::mix(fromPose_[i].position, pose_[i].position, w);
            pose_[i].rotation = math::Slerp(fromPose_[i].rotation, pose_[i].rotation, w);
            pose_[i].scale = glm::mix(fromPose_[i].scale, pose_[i].scale, w);
        }
    }
    for (std::size_t i = 0; i < n; ++i) {
        GameObject* part = bindings_[i].part.Get();
        if (!part)
            continue;
        Transform& t = part->transform();
        // Writes only the channels that the controller lists for this part and leaves the others
        // to whoever else sets them.
        const std::uint8_t channels = setUpFor_->parts[i].channels;
        if (channels & kPosePosition)
            t.SetLocalPosition(pose_[i].position);
        if (channels & kPoseRotation)
            t.SetLocalRotation(pose_[i].rotation);
        if (channels & kPoseScale)
            t.SetLocalScale(pose_[i].scale);
    }
}

void Animator::Dispatch(const std::vector<Pending>& events) {
    for (const Pending& p : events) {
        EventCaller caller(p.event->call);
        // By index: an operation may add components.
        for (std::size_t i = 0; i < gameObject().components().size(); ++i)
            gameObject().components()[i]->ReflectAnimationEvents(caller);
        const std::string where =
            fmt::format("clip \"{}\" at {:.2f} s", p.clip->name, p.event->time);
        // An operation that was found but threw counts as registered. It is logged below at each
        // failure, while a missing one is reported once.
        if (!caller.found())
            ReportOnce(
                LogLevel::Error,
                fmt::format("{}: {} calls \"{}\", which no component of the object registers",
                            Describe(), where, p.event->call));
        for (const std::string& failure : caller.failures())
            if (Engine* e = scene().engine())
                e->log().Error(fmt::format("{}: \"{}\" called by {} failed: {}", Describe(),
                                           p.event->call, where, failure));
    }
}

void Animator::Update() {
    // Held for the frame: an event's operation may replace the controller.
    const std::shared_ptr<void> keep = controller_.data;
    EnsureSetUp();
    // A controller with no states (one built in code) has nothing to play.
    if (!setUpFor_ || setUpFor_->states.empty())
        return;
    // A negative speed counts as 0, so playback can stop but does not run backwards.
    const double dt = static_cast<double>(engine().time().deltaTime()) * std::max(0.0f, speed_);
    // With no time passing, the pose is written once so that the parts do not stay unposed. After
    // that the transforms are left alone, and no transition or event is handled.
    if (dt <= 0) {
        if (!posed_)
            WritePose();
        posed_ = true;
        return;
    }
    // No transition starts during a fade. A trigger set meanwhile stays set and is tested once the
    // fade is over.
    if (!fade_)
        TryTransition(*setUpFor_);
    // The outgoing state advances first, so its events are called before those of the new one.
    // Each state runs at its own speed, while the fade below uses plain `dt`.
    if (fade_)
        Advance(fade_->from, dt * setUpFor_->states[fade_->from.state].speed, true);
    Advance(current_, dt * setUpFor_->states[current_.state].speed, false);
    // The fade moves on in the frame that starts it: with a duration of 0.2 and a step of 0.05,
    // the first pose already has a quarter of the new state. Clearing a finished fade before
    // WritePose makes the last frame show the new state alone.
    if (fade_) {
        fade_->elapsed += static_cast<float>(dt);
        if (fade_->elapsed >= fade_->duration)
            fade_.reset();
    }
    WritePose();
    posed_ = true;
    std::vector<Pending> events;
    // Events are taken out and called last, when playback and pose are settled, so an operation
    // may call Play or SetController. The queued pointers lead into the old controller's clips,
    // which is why `keep` must live until Dispatch returns.
    events.swap(pending_);
    Dispatch(events);
}

void Animator::ReportOnce(LogLevel level, std::string message) const {
    Scene* s = gameObject().scene();
    Engine* e = s ? s->engine() : nullptr;
    // The message is recorded only when there is an engine to log to, so one raised too early can
    // still appear later. Messages are compared by their full text, so another name or part is
    // reported separately.
    if (!e || !reported_.insert(message).second)
        return;
    e->log().Write(level, message);
}

std::string Animator::Describe() const {
    return fmt::format("Animator on \"{}\"", gameObject().Path());
}

}  // namespace teller
