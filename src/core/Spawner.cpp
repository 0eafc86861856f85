#include "core/Spawner.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Spawner);

void Spawner::Construct(SpawnFactory& spawnFactory, DataHolder& dataHolder) {
    factory = &spawnFactory;
    data = &dataHolder;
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

void Spawner::OnCreate() {
    clientsList = clientsArray;
    rawCardList = rawCardTemplates;
}

int Spawner::DrawCardTemplate() {
    return engine().random().Range(0, static_cast<int>(rawCardList.size()) - 1);
}

}  // namespace teller
