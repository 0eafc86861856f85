#pragma once
// Button: raises onClick when a pointer that went down on it is released over it.
//
// The button's object (or a child) needs a graphic that catches pointers, usually its Image;
// labels on it do not get in the way. A click needs the press and the release on this same
// button, while it is interactable. A button that is not interactable still takes the press (it
// blocks what lies under it) but does nothing. `key` binds a physical key to it: pressing that key
// clicks the topmost interactable button bound to it that a tap at its centre would reach.
//
//     onClick_ = button.onClick.Add([this] { ... });  // a Subscription member: the handler
//                                                      // goes when the listener does

#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"
#include "platform/ui/UiPointerHandler.h"

namespace teller {

class Button : public Component, public UiPointerHandler {
public:
    TELLER_COMPONENT(Button)
    bool interactable = true;
    std::string key;  // e.g. "A", "7", "Backspace", "Return"; empty for none
    Event<> onClick;

    void Reflect(Fields& f) override;

    // Clicks it as the player would: only when interactable and active. Returns whether it did.
    bool Click();
    // The bound key was pressed.
    virtual void OnKey() { Click(); }
    // A pointer that went down on it is held over it.
    bool isPressed() const;

    void OnUiPointerDown(const UiPointer& p) override;
    void OnUiPointerMove(const UiPointer& p) override;
    void OnUiPointerUp(const UiPointer& p) override;

protected:
    void OnDisable() override;
    // Called when isPressed() changes, for press feedback.
    virtual void OnPressedChanged(bool /*pressed*/) {}

private:
    struct Press {
        int pointerId;
        bool over;
    };
    void SetOver(int pointerId, bool over);
    std::vector<Press> presses_;
};

}  // namespace teller
