#pragma once
// The two on-screen keyboard panels. The letter keyboard scales in when the typing stage starts
// and out when it finishes. The number keyboard is the reward stage's PIN entry: it brings the
// PIN panel, waits for its enter key and answers whether the typed digits were the PIN.

#include "core/UIHandlerBase.h"

namespace teller {

class PinStageUI;
class TextTyper;
class TypingStage;

class LetterKeyboardUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(LetterKeyboardUI)
    void Construct(TypingStage& typingStage);

    Task<> Emerge() override;
    Task<> Dissapear();

private:
    TypingStage* typingStage = nullptr;
};

class NumberKeyboardUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(NumberKeyboardUI)
    void Construct(TextTyper& textTyper, PinStageUI& pinUI);
    void Reflect(Fields& f) override;

    // Shows nothing: the keyboard opens only through AwaitableEmerge.
    Task<> Emerge() override;
    // Whether the PIN typed before the enter key was right.
    Task<bool> AwaitableEmerge();

private:
    Ref<Button> enterButton;
    TextTyper* textTyper = nullptr;
    PinStageUI* pinUI = nullptr;
};

}  // namespace teller
