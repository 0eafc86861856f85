#pragma once
// DataHolder: the game scene's named anchors (spawn points, walking points, table, camera and
// cash-machine spots). It has no behaviour; stages and characters read it.

#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller {

class DataHolder : public Component {
public:
    TELLER_COMPONENT(DataHolder)
    void Reflect(Fields& f) override;
    // The walk in ends at the last move-in point and the unarmed cop stops there, so it needs one.
    void Validate(FieldErrors& errors) const override;

    Ref<GameObject> ClientSpawnPoint;
    std::vector<Ref<GameObject>> MoveInPoints;
    std::vector<Ref<GameObject>> MoveOutPoints;
    Ref<GameObject> IDHolder;
    Ref<GameObject> CopSpawnPoint;
    Ref<GameObject> CopTargetPoint;
    Ref<GameObject> CardSpotOnTable;
    Ref<GameObject> GrinderSpotOnTable;
    Ref<GameObject> leftToolSpawnPoint;
    Ref<GameObject> rightToolSpawnPoint;
    Ref<GameObject> CardSpotAtCamera;
    Ref<GameObject> IDSpotAtCamera;
    Ref<GameObject> IntermediateCardSpot1;
    Ref<GameObject> IntermediateCardSpot2;
    Ref<GameObject> CardReciever;
    Ref<GameObject> ChipSpawnPoint;
};

}  // namespace teller
