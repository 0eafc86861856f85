#pragma once
// EmergingSymbol: one typed 3D letter or digit. It rises from its rest offset and shakes into
// view when placed, and shrinks away and destroys itself when removed. Carried by every symbol
// template, so every placed symbol has one.

#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "typing_reward/SymbolType.h"

namespace teller {

class EmergingSymbol : public Component {
public:
    TELLER_COMPONENT(EmergingSymbol)
    void Reflect(Fields& f) override;
    // The rise and the growth take time: a zero duration is a value nobody means.
    void Validate(FieldErrors& errors) const override;

    char16_t SymbolName() const { return letter; }
    void Emerge();
    void Disappear();

    SymbolType Type = SymbolType::Letter;
    // Width along world X; written by the typer into the template just before each copy.
    float Size = 0;

private:
    char16_t letter = u'?';
    float startPositionZ = 0;
    float endPositionZ = 0;
    float moveTime = 0;
    float scaleTime = 0;
    float startPositionY = 0;
    float endPositionY = 0;
    float moveTimeY = 0;
    float scaleTimeY = 0;
};

}  // namespace teller
