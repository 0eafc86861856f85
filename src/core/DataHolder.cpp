/*
 * Exposes the scene's anchors by name through Reflect, so that they can be filled from authored
 * data, and lets Validate report a scene whose walk-in path is empty. No code here moves or
 * changes the anchors.
 */
#include "core/DataHolder.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"

namespace teller {

TELLER_REGISTER_COMPONENT(DataHolder);

void DataHolder::Reflect(Fields& f) {
    f("ClientSpawnPoint", ClientSpawnPoint);
    f("MoveInPoints", MoveInPoints);
    f("MoveOutPoints", MoveOutPoints);
    f("IDHolder", IDHolder);
    f("CopSpawnPoint", CopSpawnPoint);
    f("CopTargetPoint", CopTargetPoint);
    f("CardSpotOnTable", CardSpotOnTable);
    f("GrinderSpotOnTable", GrinderSpotOnTable);
    f("leftToolSpawnPoint", leftToolSpawnPoint);
    f("rightToolSpawnPoint", rightToolSpawnPoint);
    f("CardSpotAtCamera", CardSpotAtCamera);
    f("IDSpotAtCamera", IDSpotAtCamera);
    f("IntermediateCardSpot1", IntermediateCardSpot1);
    f("IntermediateCardSpot2", IntermediateCardSpot2);
    f("CardReciever", CardReciever);
    f("ChipSpawnPoint", ChipSpawnPoint);
}

void DataHolder::Validate(FieldErrors& errors) const {
    // Only the length of this list is checked: one entry is enough, and an empty MoveOutPoints is
    // not reported.
    if (MoveInPoints.empty())
        errors.Add("MoveInPoints", "needs at least one point (the place at the counter)");
}

}  // namespace teller
