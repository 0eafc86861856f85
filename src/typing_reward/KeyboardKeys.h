#pragma once
// The keys of the on-screen keyboards. Each sits on a button: at creation it adds its press
// handler to the button on its own object, and removes it when destroyed.
//
// A letter key and a digit key are both KeyboardSymbolButton (its template's Type picks the
// row); KeyboardNumberButton is an inert key that listens and does nothing.

#include "platform/base/Event.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "typing_reward/SymbolType.h"

namespace teller {

class EmergingSymbol;
class TextTyper;
class TypingStage;

// What every key shares: finding its button, keeping its press handler on it, and the click
// it plays when pressed.
class KeyboardKey : public Component {
public:
    void Reflect(Fields& f) override;

protected:
    void OnCreate() override;
    virtual void OnPressed() = 0;

    Ref<Button> button;

private:
    Ref<FeedbackPlayer> clickFeedback_;
    Subscription onClick_;
};

class KeyboardSymbolButton : public KeyboardKey {
public:
    TELLER_COMPONENT(KeyboardSymbolButton)
    void Construct(TextTyper& typer);
    void Reflect(Fields& f) override;

protected:
    void OnPressed() override;

private:
    Ref<EmergingSymbol> correspondingLetterTemplate;
    TextTyper* typer = nullptr;
};

class KeyboardBackspaceButton : public KeyboardKey {
public:
    TELLER_COMPONENT(KeyboardBackspaceButton)
    void Construct(TextTyper& typer);
    void Reflect(Fields& f) override;

protected:
    void OnPressed() override;

private:
    SymbolType type = SymbolType::Letter;
    TextTyper* typer = nullptr;
};

class NumbersBackspaceButton : public KeyboardKey {
public:
    TELLER_COMPONENT(NumbersBackspaceButton)
    void Construct(TextTyper& typer);

protected:
    void OnPressed() override;

private:
    TextTyper* typer = nullptr;
};

class KeyboardEnterButton : public KeyboardKey {
public:
    TELLER_COMPONENT(KeyboardEnterButton)
    void Construct(TextTyper& typer, TypingStage& typingStage);

protected:
    void OnPressed() override;

private:
    TypingStage* typingStage = nullptr;
};

class KeyboardNumberButton : public KeyboardKey {
public:
    TELLER_COMPONENT(KeyboardNumberButton)
    void Construct(TextTyper& typer);
    void Reflect(Fields& f) override;

protected:
    void OnPressed() override {}

private:
    Ref<GameObject> correspondingNumberTemplate;
    TextTyper* typer = nullptr;
};

}  // namespace teller
