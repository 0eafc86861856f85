#pragma once
// InterfaceLayer: the engine system that gets every pointer press before the scene does.
//
// The on-screen interface implements it (ui/UiSystem.h). The input system offers it each press;
// when it takes the press, it also gets that pointer's moves and its release, and the scene
// sees nothing of the gesture. A press it does not take goes to the scene.

#include "platform/input/PointerEvent.h"
#include "platform/runtime/Engine.h"

namespace teller {

class InterfaceLayer : public EngineSystem {
public:
    // For a Down: whether the interface takes this pointer's gesture. Moves and Ups come only for
    // pointers whose Down it took; their return value is ignored.
    virtual bool HandlePointer(Engine& engine, const PointerEvent& event) = 0;
    // Whether the interface used the key (a button bound to it was clicked).
    virtual bool HandleKey(Engine& engine, const KeyEvent& event) = 0;
    // A pointer it holds has vanished without a release (scene switch); forget it.
    virtual void ForgetPointer(int /*pointerId*/) {}
};

}  // namespace teller
