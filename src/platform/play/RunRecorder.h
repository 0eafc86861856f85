#pragma once
// RunRecorder and RunReplayer: record a run's input and replay it frame for frame.
//
// The recorder sees every pointer and key event as the input system handles it (device, bot and
// play script alike) and writes it with its frame; every `checkPointFrames` frames, at the end
// of the frame, it hashes the active scene and writes the objects that changed. Finish writes
// the last line. The replayer pushes each recorded event back into the input system in the
// frame it was recorded in (no device input reaches the game then), compares its own
// check-points with the recorded ones, and stops at the recording's last frame.
//
// Both need the run to be repeatable: the same seed, save data, tuning overrides, screen size
// and game time per frame (the recording's header), and background work (scene loads,
// navigation builds) finished in the frame it was asked for.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/input/InputSystem.h"
#include "platform/play/Recording.h"
#include "platform/runtime/Engine.h"

namespace teller {

inline constexpr int kCheckPointFrames = 60;  // a second of game time

class RunRecorder : public EngineSystem, public InputTap {
public:
    RunRecorder(Engine& engine, InputSystem& input, const std::filesystem::path& file,
                const RecordingHeader& header);
    ~RunRecorder() override;

    int order() const override { return 1000; }  // after the scene switches of the frame
    void OnEndOfFrame(Engine& engine) override;

    void OnPointer(const PointerEvent& event) override;
    void OnKey(const KeyEvent& event) override;
    // A window or application event that the game reacts to ("focus lost").
    void OnWindowEvent(const std::string& event);

    // Writes the run's end; nothing is recorded afterwards.
    void Finish(long long money, long long levels);

private:
    Engine& engine_;
    InputSystem& input_;
    RecordingWriter writer_;
    ObjectHashes last_;
    bool finished_ = false;
};

struct ReplayResult {
    bool matched = true;
    std::string mismatch;  // the first differing frame and object
};

class RunReplayer : public EngineSystem {
public:
    using WindowEventHandler = std::function<void(const std::string&)>;

    RunReplayer(Engine& engine, InputSystem& input, Recording recording);

    int order() const override { return -200; }  // before the input system drains its queue
    void OnInput(Engine& engine) override;
    void OnEndOfFrame(Engine& engine) override;
    // The recording's tuning overrides, on every scene as it arrives.
    void OnSceneActivated(Engine& engine, Scene& scene) override;

    void SetWindowEventHandler(WindowEventHandler handler) { window_ = std::move(handler); }

    const Recording& recording() const { return recording_; }
    bool finished() const { return finished_; }
    const ReplayResult& result() const { return result_; }

private:
    std::int64_t Frame(const Engine& engine) const;

    Engine& engine_;
    InputSystem& input_;
    Recording recording_;
    std::size_t nextInput_ = 0;
    std::size_t nextCheckPoint_ = 0;
    std::map<std::string, std::uint64_t> expected_;
    WindowEventHandler window_;
    ReplayResult result_;
    bool finished_ = false;
};

// The frame number that recordings use: frames run since the engine started, from 1.
std::int64_t RecordedFrame(const Engine& engine);

}  // namespace teller
