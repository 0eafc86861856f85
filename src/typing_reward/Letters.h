#pragma once
// Letters and LetterMaterialsMap: the typing vocabulary as authored data. Letters maps each
// character to its symbol template; LetterMaterialsMap maps a card design to the material its
// letters would take. The keys point at their templates directly, so the typing flow reads
// neither.

#include <vector>

#include "platform/render/Material.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"
#include "typing_reward/EmergingSymbol.h"

namespace teller {

class Letters : public Component {
public:
    TELLER_COMPONENT(Letters)
    struct Entry {
        char16_t character = u'?';
        Ref<EmergingSymbol> symbol;
        void Reflect(Fields& f) {
            f("character", character);
            f("symbol", symbol);
        }
    };
    void Reflect(Fields& f) override { f("LettersMap", LettersMap); }
    // The template of a character, or null.
    EmergingSymbol* Find(char16_t character) const;

    std::vector<Entry> LettersMap;
};

class LetterMaterialsMap : public Component {
public:
    TELLER_COMPONENT(LetterMaterialsMap)
    struct Entry {
        Asset<Texture> texture;
        Asset<Material> material;
        void Reflect(Fields& f) {
            f("texture", texture);
            f("material", material);
        }
    };
    void Reflect(Fields& f) override { f("materialMap", materialMap); }

    std::vector<Entry> materialMap;
};

}  // namespace teller
