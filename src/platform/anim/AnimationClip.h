#pragma once
// AnimationClip: keyframed local poses of the named parts of a character, and its events.
//
// A clip has a length in seconds, loops or holds its last pose, and a track per part. A part is
// a child object found by a slash path under the animator's object ("Body/ArmL"; "" is the object
// itself). A track keys any of the part's local position, rotation (Euler degrees) and scale;
// between keys the values are interpolated linearly, or smoothly (Catmull-Rom) when the clip asks.
// Events call an operation by name at a time within the clip (see AnimationEvents.h).
//
// Clips are authored in JSON, inside a controller file or in a file of their own (kind "clip");
// docs/animation-format.md describes the format.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/AnimationCurve.h"
#include "platform/base/Math.h"

namespace teller {

// Which channels of a part's pose something sets.
enum PoseChannel : std::uint8_t {
    kPoseNone = 0,
    kPosePosition = 1,
    kPoseRotation = 2,
    kPoseScale = 4,
};

// A part's local pose.
struct PartPose {
    Vec3 position{0};
    Quat rotation = math::kIdentity;
    Vec3 scale{1};
};

// Three curves sampled together: x, y and z.
struct Vec3Curve {
    AnimationCurve x, y, z;
    Vec3 Evaluate(float time) const {
        return {x.Evaluate(time), y.Evaluate(time), z.Evaluate(time)};
    }
};

struct ClipTrack {
    std::string path;  // under the animator's object; "" is the object itself
    std::uint8_t channels = kPoseNone;
    Vec3Curve position;
    Vec3Curve rotation;  // Euler degrees, so that a key may turn more than half a circle
    Vec3Curve scale;

    // Overwrites the channels this track keys.
    void Sample(float time, PartPose& pose) const;
};

struct AnimationEvent {
    float time = 0;
    std::string call;  // the operation's registered name
};

class AnimationClip {
public:
    static constexpr std::string_view kAssetKind = "clip";

    // Parses a clip file's contents; errors name `file` and the element.
    static AnimationClip FromJson(const nlohmann::json& data, std::string_view file);

    std::string name;  // the file, or the clip's key in a controller; for messages
    float length = 1;
    bool loop = false;
    std::vector<ClipTrack> tracks;
    std::vector<AnimationEvent> events;  // in time order

    // The clip time to sample after `elapsed` seconds of play: wrapped when looping, else held.
    float TimeAt(double elapsed) const;
};

}  // namespace teller
