#pragma once
// TextTyper: turns key presses into 3D symbols. The letter row is the client's name on the card,
// between the card's two letter anchors; the digit row is the PIN, between the typer's own two
// anchors. Each row keeps its symbols and their characters side by side, so what the rows show
// is exactly what was typed.

#include <string_view>
#include <vector>
#include "platform/audio/Audio.h"

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "typing_reward/SymbolType.h"

namespace teller {

class CreditCardContract;
class EmergingSymbol;
class Haptics;
class IDCard;
class PinCheck;
class PointCounter;
class SpawnFactory;
class TypingStage;

class TextTyper : public Component {
public:
    TELLER_COMPONENT(TextTyper)
    void Construct(TypingStage& typingStage, SpawnFactory& factory, PointCounter& pointCounter,
                   PinCheck& pinCheck, Haptics& haptics);
    void Reflect(Fields& f) override;

    // The card of the running typing stage, and its letter-row start anchor.
    CreditCardContract* CreditCard() const;
    GameObject* letterParent() const;

    // Places a copy of the template at the end of its row; a full row ignores the press.
    void TypeSymbol(EmergingSymbol& symbolTemplate);
    void Backspace(SymbolType symbol);
    void OnBackspacePressedLetters();
    void OnBackspacePressedNumbers();

    void CountStage(const IDCard& idCard);
    bool CheckPin() const;
    void ClearPin();
    void CleanStage();

    const std::vector<char16_t>& TypedLetters() const { return typedLetterChars; }
    const std::vector<char16_t>& TypedNumbers() const { return typedNumberChars; }

private:
    // Each letter that rises onto the card.
    SoundClip letterRiseSound_;
    struct Row {
        GameObject* anchor;
        GameObject* end;
        std::vector<Ref<EmergingSymbol>>* symbols;
        std::vector<char16_t>* chars;
    };
    Row RowOf(SymbolType type);
    void RemoveLast(std::vector<Ref<EmergingSymbol>>& symbols, std::vector<char16_t>& chars);

    float offsetX = 0.005f;
    Ref<GameObject> numStart;
    Ref<GameObject> numEnd;
    std::vector<Ref<EmergingSymbol>> typedLetters;
    std::vector<char16_t> typedLetterChars;
    std::vector<Ref<EmergingSymbol>> typedNumbers;
    std::vector<char16_t> typedNumberChars;
    TypingStage* typingStage = nullptr;
    SpawnFactory* factory = nullptr;
    PointCounter* pointCounter = nullptr;
    PinCheck* pinCheck = nullptr;
    Haptics* haptics_ = nullptr;
};

}  // namespace teller
