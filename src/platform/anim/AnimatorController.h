#pragma once
// AnimatorController: the states, transitions and parameters that an Animator plays.
//
// Each state plays one clip at a speed. Transitions leave a state (or any state) when all their
// conditions on parameters hold and, if they have one, once the state has played for its exit
// time (normalised: 1 is one length of the clip, 2 two loops). A transition cross-fades to its
// target over a duration in seconds; a trigger that a transition tests is consumed when it fires.
// Any-state transitions are tested before the current state's own, each list in authored order;
// an any-state transition does not restart the state already playing unless it allows that.
//
// Authored in JSON (asset kind "animator"); docs/animation-format.md describes the format.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"

namespace teller {

enum class ParameterKind { Bool, Trigger, Float, Int };

std::string_view ParameterKindName(ParameterKind kind);

struct AnimatorParameter {
    std::string name;
    ParameterKind kind = ParameterKind::Bool;
    double defaultValue = 0;  // bools and triggers: 0 or 1
};

struct TransitionCondition {
    enum class Test { IsTrue, IsFalse, TriggerSet, Greater, Less, Equal, NotEqual };
    int parameter = 0;  // index into the controller's parameters
    Test test = Test::IsTrue;
    double threshold = 0;
};

struct AnimatorTransition {
    int to = 0;  // index into the controller's states
    std::vector<TransitionCondition> conditions;
    std::optional<float> exitTime;     // normalised time of the state it leaves
    float duration = 0;                // cross-fade, seconds
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimatorState {
    std::string name;
    std::shared_ptr<const AnimationClip> clip;
    float speed = 1;
    std::vector<int> trackParts;  // for each track of the clip, its index in the controller's parts
    std::vector<AnimatorTransition> transitions;
};

// A part that some clip of the controller animates, with every channel any clip sets on it.
struct AnimatedPart {
    std::string path;
    std::uint8_t channels = kPoseNone;
};

class AnimatorController {
public:
    static constexpr std::string_view kAssetKind = "animator";

    // Finds a clip file that the controller names; the asset library passes its own lookup.
    using ClipLookup = std::function<std::shared_ptr<const AnimationClip>(std::string_view path)>;

    // Parses a controller file's contents; errors name `file` and the element. Clips given by
    // path are read through `clipFile`, which may be empty when every clip is written inline.
    static AnimatorController FromJson(const nlohmann::json& data, std::string_view file,
                                       const ClipLookup& clipFile = {});

    std::string file;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> anyState;
    int defaultState = 0;
    std::vector<AnimatedPart> parts;

    int FindState(std::string_view name) const;      // -1 when absent
    int FindParameter(std::string_view name) const;  // -1 when absent
};

}  // namespace teller
