#pragma once
// ScriptedPointer: one finger driven by a test, a play script or a bot.
//
//     ScriptedPointer finger(input);
//     finger.PressAt({540, 300});
//     finger.DragTo({640, 300}, 0.25f);  // held: the joystick stays pushed
//     ... frames ...
//     finger.Release();
//
// Its events take the same queue as the device's, so they are handled in the next input phase.

#include "platform/input/InputSystem.h"

namespace teller {

class ScriptedPointer {
public:
    explicit ScriptedPointer(InputSystem& input)
        : input_(input), id_(input.NewScriptedPointerId()) {}

    int id() const { return id_; }
    void PressAt(Vec2 position) { input_.Push({id_, PointerPhase::Down, position}); }
    void MoveTo(Vec2 position) { input_.MoveTo(id_, position); }
    void Release() { input_.Release(id_); }
    // Moves evenly from where the pointer is to `to` over `seconds` of real time.
    void DragTo(Vec2 to, float seconds, bool release = false) {
        input_.DragTo(id_, to, seconds, release);
    }
    // The handled state: changes only once the input phase has run.
    const PointerState* state() const { return input_.FindPointer(id_); }
    bool pressed() const { return state() && state()->pressed; }

private:
    InputSystem& input_;
    int id_;
};

}  // namespace teller
