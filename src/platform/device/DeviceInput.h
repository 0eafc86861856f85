#pragma once
// DeviceInput: what the device hands the game each frame: pointer events and typed keys.
//
// The device queues events as they arrive between frames; in the frame's input phase (first of
// all systems) they become this frame's events. Pointer positions are screen pixels with the
// origin at the bottom-left and y up, as the camera and the interface count them; the mouse is
// pointer kMousePointer, touch fingers keep their device ids.
//
// keyTyped carries every character typed on a physical keyboard, and these keys as control
// characters: Enter as '\n', Backspace as '\b', Escape as U+001B. The on-screen keyboards add
// a handler and press the matching key.

#include <cstdint>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Math.h"
#include "platform/runtime/Engine.h"

namespace teller {

enum class PointerPhase { Down, Move, Up, Cancel };

struct DevicePointerEvent {
    PointerPhase phase = PointerPhase::Down;
    std::int64_t pointer = 0;
    Vec2 position{0};
};

class DeviceInput : public EngineSystem {
public:
    static constexpr std::int64_t kMousePointer = -1;
    static constexpr int kOrder = -1000;  // before the interface dispatches pointers

    int order() const override { return kOrder; }
    void OnInput(Engine& engine) override;

    // Called by the device between frames.
    void QueuePointer(DevicePointerEvent event) { queuedPointers_.push_back(event); }
    void QueueKey(char32_t key) { queuedKeys_.push_back(key); }

    Event<char32_t> keyTyped;

    // This frame's pointer events, in the order they happened.
    const std::vector<DevicePointerEvent>& pointerEvents() const { return pointers_; }
    // Where the mouse (or last touch) was last seen.
    Vec2 lastPointerPosition() const { return lastPosition_; }

private:
    std::vector<DevicePointerEvent> queuedPointers_, pointers_;
    std::vector<char32_t> queuedKeys_;
    Vec2 lastPosition_{0};
};

// Conversions from the device's coordinates (origin top-left, y down) to screen pixels.
// A window point in window units, with the window and its drawable sizes (they differ on
// high-density displays).
Vec2 WindowPointToScreen(Vec2 windowPoint, Vec2 windowSize, Vec2 drawableSize);
// A touch point given as fractions of the window, 0..1.
Vec2 TouchPointToScreen(Vec2 normalized, Vec2 drawableSize);

}  // namespace teller
