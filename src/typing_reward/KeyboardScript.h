#pragma once
// Two small keyboard helpers that the game's flow does not use: a text-field keyboard and a
// handler that drags its object along with the pointer.

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPointerHandler.h"

namespace teller {

class KeyboardScript : public Component {
public:
    TELLER_COMPONENT(KeyboardScript)
    void Reflect(Fields& f) override;

    void alphabetFunction(const std::string& alphabet);
    void BackSpace();
    void Enter() {}

private:
    Ref<Text> TextField;
    bool upper = false;
};

class KeyboardDragHandler : public Component, public UiPointerHandler {
public:
    TELLER_COMPONENT(KeyboardDragHandler)
    void OnUiPointerMove(const UiPointer& p) override;
};

}  // namespace teller
