/*
 * Turns the JSON of one clip into curves and events, and evaluates them at a given time. ReadClip
 * settles the length first, because key and event times are checked against it, then builds a
 * track per part through ReadChannel and AxisCurve. A bad value ends the parse through
 * Reader::Fail, which throws, so a caller never receives a half-read clip. The interpolation mode
 * exists only while reading: it is baked into the key tangents. During play, TimeAt maps elapsed
 * seconds to clip time and ClipTrack::Sample evaluates the curves there.
 */
#include "platform/anim/AnimationClip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/AnimationJson.h"

namespace teller {

// Channels that the track does not key keep what the caller put in `pose`, so the caller must fill
// it first, as Animator::WritePose does with the rest pose.
void ClipTrack::Sample(float time, PartPose& pose) const {
    if (channels & kPosePosition)
        pose.position = position.Evaluate(time);
    // The angles are interpolated per axis and converted afterwards: keys of 0 and 720 degrees
    // give two full turns, which blending two quaternions would lose.
    if (channels & kPoseRotation)
        pose.rotation = math::FromEuler(rotation.Evaluate(time));
    if (channels & kPoseScale)
        pose.scale = scale.Evaluate(time);
}

float AnimationClip::TimeAt(double elapsed) const {
    if (elapsed <= 0)
        return 0;
    if (!loop)
        return static_cast<float>(std::min<double>(elapsed, length));
    // Wrapping in double before narrowing keeps the fraction after long play. With length 2, an
    // elapsed time of 7.5 gives 1.5, and exactly 2 gives 0.
    return static_cast<float>(std::fmod(elapsed, static_cast<double>(length)));
}

AnimationClip AnimationClip::FromJson(const nlohmann::json& data, std::string_view file) {
    return anim_json::ReadClip(anim_json::Reader(file), data, "", std::string(file));
}

namespace anim_json {
namespace {

enum class Interpolation { Linear, Smooth };

struct Key {
    float time;
    Vec3 value;
};

// Tangents for one axis: the slopes of the neighbouring segments (linear), or Catmull-Rom
// slopes inside and flat ends (smooth).
AnimationCurve AxisCurve(const std::vector<Key>& keys, int axis, Interpolation interpolation) {
    std::vector<Keyframe> frames(keys.size());
    auto slope = [&](std::size_t a, std::size_t b) {
        const float dt = keys[b].time - keys[a].time;
        // Equal times give a flat slope in place of a division by zero.
        return dt > 0 ? (keys[b].value[axis] - keys[a].value[axis]) / dt : 0.0f;
    };
    for (std::size_t i = 0; i < keys.size(); ++i) {
        Keyframe& k = frames[i];
        k.time = keys[i].time;
        k.value = keys[i].value[axis];
        const bool first = i == 0;
        const bool last = i + 1 == keys.size();
        // Both ends of a segment get that segment's own slope. For keys (0, 0), (1, 2), (3, 2) the
        // middle key has an in tangent of 2 and an out tangent of 0, which leaves a corner there.
        if (interpolation == Interpolation::Linear) {
            k.inTangent = first ? 0 : slope(i - 1, i);
            k.outTangent = last ? 0 : slope(i, i + 1);
        } else {
            // The slope runs from the previous key to the next one. The same three keys give the
            // middle key 2/3 on both sides, so there is no corner. A lone key is both first and
            // last and gets 0.
            const float t = first || last ? 0 : slope(i - 1, i + 1);
            k.inTangent = k.outTangent = t;
        }
    }
    return AnimationCurve(std::move(frames));
}

Vec3Curve ReadChannel(const Reader& r, const nlohmann::json& value, const std::string& where,
                      float length, Interpolation interpolation) {
    const nlohmann::json& list = r.Array(value, where);
    if (list.empty())
        r.Fail(where, "a channel needs at least one key");
    std::vector<Key> keys;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::string at = Item(where, i);
        const nlohmann::json& key = r.Array(list[i], at);
        if (key.size() != 4)
            r.Fail(at, "a key is [time, x, y, z]");
        Key k{r.Number(key[0], at),
              {r.Number(key[1], at), r.Number(key[2], at), r.Number(key[3], at)}};
        // Key times and the length are narrowed to float by the same method, so a key written with
        // the same number as the length is accepted.
        if (k.time < 0 || k.time > length)
            r.Fail(at, fmt::format("key time {} lies outside the clip (0 to {})", k.time, length));
        // Strict order keeps the time step in AxisCurve above zero. Times 0, 1, 1 fail at the
        // third key.
        if (!keys.empty() && k.time <= keys.back().time)
            r.Fail(at, "key times must increase");
        keys.push_back(k);
    }
    return {AxisCurve(keys, 0, interpolation), AxisCurve(keys, 1, interpolation),
            AxisCurve(keys, 2, interpolation)};
}

}  // namespace

AnimationClip ReadClip(const Reader& r, const nlohmann::json& value, std::string_view where,
                       std::string name) {
    // Only "length" is required. Without the other keys the clip does not loop, interpolates
    // linearly and has no tracks or events.
    r.Object(value, where, {"length", "loop", "interpolation", "parts", "events"});
    AnimationClip clip;
    clip.name = std::move(name);

    const std::string lengthAt = Child(where, "length");
    clip.length = r.Number(r.Require(value, where, "length"), lengthAt);
    // Playback relies on this: with a length of 0, the cycle loop in Animator::Advance would never
    // end for a looping clip.
    if (clip.length <= 0)
        r.Fail(lengthAt, "the length must be above 0");
    // An hour: longer clips are a unit mistake, and a huge one loses all precision in float time.
    if (clip.length > 3600)
        r.Fail(lengthAt,
               fmt::format("the length must be at most 3600 seconds, found {}", clip.length));
    if (const auto* loop = Reader::Find(value, "loop"))
        clip.loop = r.Bool(*loop, Child(where, "loop"));

    Interpolation interpolation = Interpolation::Linear;
    if (const auto* mode = Reader::Find(value, "interpolation")) {
        const std::string at = Child(where, "interpolation");
        const std::string text = r.String(*mode, at);
        if (text == "smooth")
            interpolation = Interpolation::Smooth;
        else if (text != "linear")
            r.Fail(at, fmt::format("\"{}\" is neither \"linear\" nor \"smooth\"", text));
    }

    if (const auto* parts = Reader::Find(value, "parts")) {
        const std::string partsAt = Child(where, "parts");
        for (const auto& [path, channels] : r.Map(*parts, partsAt).items()) {
            if (IsComment(path))
                continue;
            const std::string at = Child(partsAt, path);
            r.Object(channels, at, {"position", "rotation", "scale"});
            ClipTrack track;
            track.path = path;
            if (const auto* c = Reader::Find(channels, "position")) {
                track.position =
                    ReadChannel(r, *c, Child(at, "position"), clip.length, interpolation);
                track.channels |= kPosePosition;
            }
            if (const auto* c = Reader::Find(channels, "rotation")) {
                track.rotation =
                    ReadChannel(r, *c, Child(at, "rotation"), clip.length, interpolation);
                track.channels |= kPoseRotation;
            }
            if (const auto* c = Reader::Find(channels, "scale")) {
                track.scale = ReadChannel(r, *c, Child(at, "scale"), clip.length, interpolation);
                track.channels |= kPoseScale;
            }
            // A part that is empty or holds only comments is refused, since its track would drive
            // nothing.
            if (track.channels == kPoseNone)
                r.Fail(at, "a part needs \"position\", \"rotation\" or \"scale\"");
            clip.tracks.push_back(std::move(track));
        }
    }

    if (const auto* events = Reader::Find(value, "events")) {
        const std::string eventsAt = Child(where, "events");
        const nlohmann::json& list = r.Array(*events, eventsAt);
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = Item(eventsAt, i);
            r.Object(list[i], at, {"time", "call"});
            AnimationEvent e;
            e.time = r.Number(r.Require(list[i], at, "time"), Child(at, "time"));
            e.call = r.String(r.Require(list[i], at, "call"), Child(at, "call"));
            // Both ends are allowed. In a looping clip an event at the full length is reached just
            // before the wrap, and one at 0 just after it.
            if (e.time < 0 || e.time > clip.length)
                r.Fail(Child(at, "time"),
                       fmt::format("{} lies outside the clip (0 to {})", e.time, clip.length));
            if (e.call.empty())
                r.Fail(Child(at, "call"), "the operation's name is empty");
            clip.events.push_back(std::move(e));
        }
        // Animator::Advance walks the events with one index and stops at the first that is not yet
        // due, so they must be in time order. The stable sort keeps events with equal times in the
        // order of the file.
        std::stable_sort(
            clip.events.begin(), clip.events.end(),
            [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    }
    return clip;
}

}  // namespace anim_json
}  // namespace teller
