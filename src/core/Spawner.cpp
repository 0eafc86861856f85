#include "core/Spawner.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/TemplateChecks.h"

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
    rawCardList = rawCardTemplates;
}

int Spawner::DrawCardTemplate() {
    return engine().random().Range(0, static_cast<int>(rawCardList.size()) - 1);
}

}  // namespace teller
