#pragma once
// Spawner: makes the level's run-time objects at the scene's anchors — the client, the cops,
// the card blank and the grinder — as injected copies of templates set in the scene.
//
// Clients are drawn with repetition, but never the same template twice in a row while there is
// another to choose: a player meets someone new each visit. Card blanks are drawn without
// repetition from all but the last template left, so each blank but the last is used once per run,
// and from then on every card uses the last one.

#include <vector>

#include "core/DataHolder.h"
#include "core/SpawnFactory.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/Component.h"

namespace teller {

class ClientBehaviour;
class CopBehaviour;
class CreditCardBehaviour;
class GrinderWithRotator;

class Spawner : public Component {
public:
    TELLER_COMPONENT(Spawner)

    void Construct(SpawnFactory& spawnFactory, DataHolder& dataHolder);
    void Reflect(Fields& f) override;
    // Every template holds the component it is spawned as; clients and card blanks are drawn
    // from lists that must not be empty.
    void Validate(FieldErrors& errors) const override;

    // The result types are the characters' and tools' own classes, named where they are used.
    template <class Client = ClientBehaviour>
    Client& SpawnClient() {
        const int i = DrawClientTemplate();
        return factory->CreateObject<Client>(clientsList.at(i), clientSpawnPosition, kHalfTurn);
    }
    template <class Cop = CopBehaviour>
    Cop& SpawnArmedCop() {
        return factory->CreatePoliceman<Cop>(armedCopTemplate, copSpawnPosition);
    }
    template <class Cop = CopBehaviour>
    Cop& SpawnUnarmedCop() {
        return factory->CreatePoliceman<Cop>(unarmedCopTemplate, copSpawnPosition);
    }
    template <class Cop = CopBehaviour>
    Cop& SpawnCopOutside() {
        return factory->CreatePoliceman<Cop>(armedCopTemplate, clientSpawnPosition);
    }
    template <class Card = CreditCardBehaviour>
    Card& SpawnCreditCard() {
        const int i = DrawCardTemplate();
        Card& card =
            factory->CreateObject<Card>(rawCardList.at(i), leftToolSpawnPosition, math::kIdentity);
        if (rawCardList.size() >= 2)
            rawCardList.erase(rawCardList.begin() + i);
        return card;
    }
    template <class Grinder = GrinderWithRotator>
    Grinder& SpawnGrinder() {
        return factory->CreateObject<Grinder>(grinder, rightToolSpawnPosition, math::kIdentity);
    }

    const std::vector<Ref<GameObject>>& remainingCardTemplates() const { return rawCardList; }

    static inline const Quat kHalfTurn{0, 0, 1, 0};  // w, x, y, z: half a turn about y

protected:
    void OnCreate() override;

private:
    int DrawCardTemplate();
    int DrawClientTemplate();

    std::vector<Ref<GameObject>> clientsArray;
    Ref<GameObject> armedCopTemplate;
    Ref<GameObject> unarmedCopTemplate;
    std::vector<Ref<GameObject>> rawCardTemplates;
    Ref<GameObject> grinder;

    Vec3 clientSpawnPosition{0};
    Vec3 leftToolSpawnPosition{0};
    Vec3 rightToolSpawnPosition{0};
    Vec3 copSpawnPosition{0};
    std::vector<Ref<GameObject>> rawCardList;
    std::vector<Ref<GameObject>> clientsList;
    int lastClient_ = -1;
    SpawnFactory* factory = nullptr;
    DataHolder* data = nullptr;
};

}  // namespace teller
