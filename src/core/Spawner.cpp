/*
 * Picks which template the next client or card copy is made from, and where the copies appear.
 * Construct takes the positions from the scene's anchors, and OnCreate fills the working lists
 * that both draws index, so both must have run before anything is spawned.
 */
#include "core/Spawner.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/TemplateChecks.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Spawner);

void Spawner::Construct(SpawnFactory& spawnFactory, DataHolder& dataHolder) {
    factory = &spawnFactory;
    data = &dataHolder;
    // The positions are read once, here; an anchor that moves later does not move the spawn point.
    clientSpawnPosition = data->ClientSpawnPoint->transform().position();
    leftToolSpawnPosition = data->leftToolSpawnPoint->transform().position();
    rightToolSpawnPosition = data->rightToolSpawnPoint->transform().position();
    copSpawnPosition = data->CopSpawnPoint->transform().position();
}

void Spawner::Reflect(Fields& f) {
    f("clientsArray", clientsArray);
    f("armedCopTemplate", armedCopTemplate);
    f("unarmedCopTemplate", unarmedCopTemplate);
    f("rawCardTemplates", rawCardTemplates);
    f("grinder", grinder);
}

int Spawner::DrawClientTemplate() {
    const int count = static_cast<int>(clientsList.size());
    int i = 0;
    if (lastClient_ < 0 || count < 2) {
        i = engine().random().Range(0, count);
    } else {
        // One of the others, evenly: draw among count - 1 and step over the last one.
        i = engine().random().Range(0, count - 1);
        // With four templates and 1 drawn last, the draw gives 0, 1 or 2: 0 stays, 1 becomes 2 and
        // 2 becomes 3, so 1 cannot come up.
        if (i >= lastClient_)
            ++i;
    }
    lastClient_ = i;
    return i;
}

void Spawner::Validate(FieldErrors& errors) const {
    if (clientsArray.empty())
        errors.Add("clientsArray", "needs at least one client template");
    if (rawCardTemplates.empty())
        errors.Add("rawCardTemplates", "needs at least one card template");
    RequireComponentOnEach(errors, "clientsArray", clientsArray, "ClientBehaviour");
    RequireComponentOnEach(errors, "rawCardTemplates", rawCardTemplates, "CreditCardBehaviour");
    RequireComponentOn(errors, "armedCopTemplate", armedCopTemplate, "CopBehaviour");
    RequireComponentOn(errors, "unarmedCopTemplate", unarmedCopTemplate, "CopBehaviour");
    RequireComponentOn(errors, "grinder", grinder, "GrinderWithRotator");
}

void Spawner::OnCreate() {
    clientsList = clientsArray;
    // Spawning a card erases from this copy, so the reflected rawCardTemplates keeps its full set.
    rawCardList = rawCardTemplates;
}

int Spawner::DrawCardTemplate() {
    return engine().random().Range(0, static_cast<int>(rawCardList.size()) - 1);
}

}  // namespace teller
