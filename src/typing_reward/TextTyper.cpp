/*
 * Places typed symbols side by side in one of two rows, the name on the card or the PIN digits,
 * and records the matching characters. Each row pairs a list of placed symbols with a list of
 * characters, and the two must grow and shrink together. Scoring and the PIN check read only the
 * characters, while placement reads only the symbols. The PIN has to be checked before ClearPin
 * empties its row.
 */
#include "typing_reward/TextTyper.h"

#include <stdexcept>
#include <string>

#include "core/PointCounter.h"
#include "core/SpawnFactory.h"
#include "core/StageContracts.h"
#include "idcheck/IDCard.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Haptics.h"
#include "typing_reward/EmergingSymbol.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/TypingStage.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TextTyper);

void TextTyper::Construct(TypingStage& stage, SpawnFactory& spawnFactory, PointCounter& points,
                          PinCheck& pin, Haptics& device) {
    typingStage = &stage;
    factory = &spawnFactory;
    pointCounter = &points;
    pinCheck = &pin;
    haptics_ = &device;
}

void TextTyper::Reflect(Fields& f) {
    f("offsetX", offsetX);
    f("numStart", numStart);
    f("numEnd", numEnd);
    f("typedLetterChars", typedLetterChars);
    f("typedNumberChars", typedNumberChars);
    f("letterRiseSound", letterRiseSound_);
}

// Asks the typing stage on each call instead of keeping a pointer, so the typer follows whichever
// card the stage currently holds.
CreditCardContract* TextTyper::CreditCard() const {
    return typingStage->creditCard.Get();
}

GameObject* TextTyper::letterParent() const {
    CreditCardContract* card = CreditCard();
    return card ? card->LettersStartAnchor() : nullptr;
}

// Bundles a row's start, end and two lists so that typing and backspace share one path. The list
// pointers lead to this object's own fields, so changes through a Row change the typer. Digit
// anchors are authored fields, while letter anchors come from the card and are null without one.
TextTyper::Row TextTyper::RowOf(SymbolType type) {
    switch (type) {
        case SymbolType::Number:
            return {numStart.Get(), numEnd.Get(), &typedNumbers, &typedNumberChars};
        case SymbolType::Letter: {
            CreditCardContract* card = CreditCard();
            return {letterParent(), card ? card->LettersEndAnchor() : nullptr, &typedLetters,
                    &typedLetterChars};
        }
    }
    throw std::invalid_argument("Incorrect SymbolType");
}

void TextTyper::TypeSymbol(EmergingSymbol& symbolTemplate) {
    auto* renderer = symbolTemplate.gameObject().GetComponentInChildren<MeshRenderer>(true);
    const float width = renderer ? renderer->bounds().size().x : 0.0f;
    // Measured from the renderer's bounds on each press; a template with no renderer counts as
    // zero wide. The next press needs the Size of the symbol placed before it to work out the gap.
    symbolTemplate.Size = width;

    const Row row = RowOf(symbolTemplate.Type);
    // No card (or no anchors) to type on: nothing to place the symbol at.
    if (!row.anchor || !row.end)
        return;
    const Vec3 start = row.anchor->transform().position();
    // The first symbol of a row is centred on the anchor; only later ones are measured against the
    // row's end.
    Vec3 at = start;
    if (!row.symbols->empty() && row.symbols->back()) {
        const EmergingSymbol* last = row.symbols->back().Get();
        // Positions are centres, so the step is half of each width plus the gap. With the last
        // symbol at 2.0 and 0.4 wide, offsetX 0.1 and a new width of 0.6, x is 2.0 + 0.2 + 0.1 +
        // 0.3 = 2.6.
        const float x = last->transform().position().x + last->Size * 0.5f + offsetX + width * 0.5f;
        // A full row refuses the symbol before anything is created or recorded, so the press
        // changes neither list. An end at 2.5 would turn down the 2.6 above.
        if (x > row.end->transform().position().x)
            return;
        at = Vec3(x, start.y, start.z);
    }

    EmergingSymbol& placed = factory->CreateObject<EmergingSymbol>(
        Ref<GameObject>(&symbolTemplate.gameObject()), at, math::kIdentity, row.anchor);
    if (symbolTemplate.Type == SymbolType::Letter) {
        placed.transform().SetLocalRotation(math::FromEuler(Vec3(-90, 0, 0)));
    } else {
        // Digits stand practically aligned with their anchor (within a degree about each axis).
        const Quat q = numStart->transform().rotation();
        placed.transform().SetLocalRotation(math::FromEuler(Vec3(q.x, q.y, q.z)));
    }
    placed.Emerge();
    if (symbolTemplate.Type == SymbolType::Letter)
        PlaySound(*this, letterRiseSound_);
    haptics_->Medium();
    // Both lists grow in the same call, which is what lets RemoveLast take one entry off each.
    row.symbols->push_back(Ref<EmergingSymbol>(&placed));
    row.chars->push_back(placed.SymbolName());
}

void TextTyper::RemoveLast(std::vector<Ref<EmergingSymbol>>& symbols,
                           std::vector<char16_t>& chars) {
    if (symbols.empty())
        return;
    // A copy is taken because pop_back destroys the list's element, and Disappear is still to be
    // called on the symbol. Removing the entry at once lets the next symbol take the freed place
    // while this one is still going.
    const Ref<EmergingSymbol> last = symbols.back();
    symbols.pop_back();
    chars.pop_back();
    if (last)
        last->Disappear();
}

void TextTyper::Backspace(SymbolType symbol) {
    const Row row = RowOf(symbol);
    RemoveLast(*row.symbols, *row.chars);
}

void TextTyper::OnBackspacePressedLetters() {
    RemoveLast(typedLetters, typedLetterChars);
}

void TextTyper::OnBackspacePressedNumbers() {
    RemoveLast(typedNumbers, typedNumberChars);
}

void TextTyper::CountStage(const IDCard& idCard) {
    // The name and the typed letters are both turned into UTF-16 strings, so PointCounter compares
    // like with like.
    const std::string& name = idCard.ClientName();
    // Client names are plain letters; each byte is one character.
    const std::u16string correct(name.begin(), name.end());
    pointCounter->CountPointsName(correct,
                                  std::u16string(typedLetterChars.begin(), typedLetterChars.end()));
}

bool TextTyper::CheckPin() const {
    // PinCheck stores a copy of these digits, so they outlast the ClearPin that follows.
    return pinCheck->CheckPin(typedNumberChars);
}

void TextTyper::ClearPin() {
    // Disappear is called before the lists are emptied, since the references in them are what
    // leads to the symbols.
    for (const auto& digit : typedNumbers)
        if (digit)
            digit->Disappear();
    // The row starts empty again: the next digit must not line up after one that is going.
    typedNumbers.clear();
    typedNumberChars.clear();
}

// Forgets both rows without calling Disappear on the symbols, unlike ClearPin. Characters and
// symbols are cleared together so that the next level starts with matching, empty lists.
void TextTyper::CleanStage() {
    typedLetterChars.clear();
    typedNumberChars.clear();
    typedLetters.clear();
    typedNumbers.clear();
}

}  // namespace teller
