/*
 * Turns a live run into a recording and plays a recording back against a live engine. While
 * recording, input callbacks stamp each event with the current frame, and check-points write only
 * the object hashes that changed since the one before. While replaying, due events go back into
 * the input system, and at the end of a frame the recorded changes are folded into a running table
 * before the combined hashes are compared. That table serves to name the object that differs; once
 * a mismatch is noted, later ones do not replace it.
 */
#include "platform/play/RunRecorder.h"

#include <map>

#include "platform/play/Overrides.h"

namespace teller {

namespace {

// Written for an object that a check-point no longer finds.
constexpr std::uint64_t kGone = 0;

bool IsCheckPointFrame(std::int64_t frame) {
    return frame % kCheckPointFrames == 0;
}

// The objects whose hash differs from `before`, and those gone since (as kGone).
std::vector<std::pair<std::string, std::uint64_t>> Changes(const ObjectHashes& before,
                                                           const ObjectHashes& now) {
    // Paths found in `now` are struck from `old`, so what is left has disappeared. Before {A: 5,
    // B: 7} and now {A: 5, C: 9} give C with 9, then B with kGone.
    std::map<std::string, std::uint64_t> old(before.begin(), before.end());
    std::vector<std::pair<std::string, std::uint64_t>> changed;
    for (const auto& [path, hash] : now) {
        const auto it = old.find(path);
        // A live object whose hash happens to equal kGone is written as 1, or the replay would
        // take it for a deleted one.
        if (it == old.end() || it->second != hash)
            changed.emplace_back(path, hash == kGone ? kGone + 1 : hash);
        if (it != old.end())
            old.erase(it);
    }
    for (const auto& [path, hash] : old)
        changed.emplace_back(path, kGone);
    return changed;
}

// No active scene counts as a scene without objects, so the next check-point writes all that stood
// before as gone.
ObjectHashes SceneHashes(Engine& engine) {
    Scene* scene = engine.activeScene();
    return scene ? HashSceneState(*scene) : ObjectHashes{};
}

}  // namespace

std::int64_t RecordedFrame(const Engine& engine) {
    return engine.time().frameCount();
}

RunRecorder::RunRecorder(Engine& engine, InputSystem& input, const std::filesystem::path& file,
                         const RecordingHeader& header)
    : engine_(engine), input_(input), writer_(file, header) {
    // Comes after writer_ is built: if that throws, the input system never holds a pointer to a
    // recorder that does not exist.
    input_.SetTap(this);
}

// The input system may already be gone: both go with the engine, which runs no frame then.
RunRecorder::~RunRecorder() = default;

void RunRecorder::OnPointer(const PointerEvent& event) {
    if (!finished_)
        writer_.Input({RecordedFrame(engine_), RecordedInput::Kind::Pointer, event, {}});
}

void RunRecorder::OnKey(const KeyEvent& event) {
    if (!finished_)
        writer_.Input({RecordedFrame(engine_), RecordedInput::Kind::Key, {}, event.key});
}

// Not an override: the tap does not deliver window events, so whoever receives them has to call
// this.
void RunRecorder::OnWindowEvent(const std::string& event) {
    if (!finished_)
        writer_.Input({RecordedFrame(engine_), RecordedInput::Kind::Window, {}, event});
}

void RunRecorder::OnEndOfFrame(Engine& engine) {
    const std::int64_t frame = RecordedFrame(engine);
    if (finished_ || !IsCheckPointFrame(frame))
        return;
    // `last_` starts empty, so the first check-point writes every object. It is replaced only
    // after the write, because Changes still needs the earlier hashes.
    ObjectHashes now = SceneHashes(engine);
    writer_.CheckPoint({frame, CombineHashes(now), Changes(last_, now)});
    last_ = std::move(now);
}

void RunRecorder::Finish(long long money, long long levels) {
    if (finished_)
        return;
    // Set before the write, so a second call adds no second end line even if this one throws.
    finished_ = true;
    writer_.End({RecordedFrame(engine_), CombineHashes(SceneHashes(engine_)), money, levels});
}

RunReplayer::RunReplayer(Engine& engine, InputSystem& input, Recording recording)
    : engine_(engine), input_(input), recording_(std::move(recording)) {}

std::int64_t RunReplayer::Frame(const Engine& engine) const {
    return RecordedFrame(engine);
}

void RunReplayer::OnInput(Engine& engine) {
    const std::int64_t frame = Frame(engine);
    const auto& inputs = recording_.inputs;
    // Events must be in frame order, as the loop stops at the first one that lies ahead. `<=` also
    // delivers an event whose frame has already passed.
    while (nextInput_ < inputs.size() && inputs[nextInput_].frame <= frame) {
        const RecordedInput& in = inputs[nextInput_++];
        switch (in.kind) {
            case RecordedInput::Kind::Pointer: {
                // A window of another size than the recording's sees the same gesture.
                PointerEvent event = in.pointer;
                const Vec2 recorded{static_cast<float>(recording_.header.screenWidth),
                                    static_cast<float>(recording_.header.screenHeight)};
                // Recorded at 1080x1920 and replayed at 540x960, a touch at (200, 400) lands at
                // (100, 200).
                event.position *= engine.screen().size() / recorded;
                input_.Push(event);
                break;
            }
            case RecordedInput::Kind::Key:
                input_.PushKey({in.text});
                break;
            case RecordedInput::Kind::Window:
                // Calling an empty std::function would throw, so without a handler the event is
                // dropped.
                if (window_)
                    window_(in.text);
                break;
        }
    }
}

void RunReplayer::OnSceneActivated(Engine&, Scene& scene) {
    for (const auto& [path, value] : recording_.header.overrides) {
        try {
            ApplyOverride(scene, path, ParsePlayValue(value));
        } catch (const std::exception& e) {
            // A failed override does not stop the ones after it, but it counts as the mismatch and
            // so ends the hash comparisons too.
            if (result_.matched) {
                result_.matched = false;
                result_.mismatch = "override " + path + ": " + e.what();
            }
        }
    }
}

void RunReplayer::OnEndOfFrame(Engine& engine) {
    if (finished_)
        return;
    const std::int64_t frame = Frame(engine);
    const auto& points = recording_.checkPoints;
    if (nextCheckPoint_ < points.size() && points[nextCheckPoint_].frame == frame) {
        const RecordedCheckPoint& point = points[nextCheckPoint_++];
        for (const auto& [path, hash] : point.changed) {
            if (hash == kGone)
                expected_.erase(path);
            else
                expected_[path] = hash;
        }
        const ObjectHashes now = SceneHashes(engine);
        if (result_.matched && CombineHashes(now) != point.hash) {
            result_.matched = false;
            // Objects that agree are struck from this copy, so whatever remains after the loop is
            // missing from the live scene.
            std::map<std::string, std::uint64_t> left = expected_;
            for (const auto& [path, hash] : now) {
                const auto it = left.find(path);
                if (it == left.end()) {
                    result_.mismatch =
                        "frame " + std::to_string(frame) + ": " + path + " is not in the recording";
                    break;
                }
                const std::uint64_t want = it->second == kGone + 1 ? kGone : it->second;
                if (want != hash) {
                    result_.mismatch = "frame " + std::to_string(frame) + ": " + path + " differs";
                    break;
                }
                left.erase(it);
            }
            // Every object can agree while the combined hash does not, since that one also depends
            // on their order: siblings that swapped places end up here.
            if (result_.mismatch.empty())
                result_.mismatch = "frame " + std::to_string(frame) + ": " +
                                   (left.empty() ? std::string("the scene differs")
                                                 : left.begin()->first + " is missing");
        }
    }
    // Checked after the comparison, so a check-point on the last frame still counts.
    if (frame >= recording_.lastFrame)
        finished_ = true;
}

}  // namespace teller
