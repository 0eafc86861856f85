#pragma once
// LeaderBoard: the frame of a leaderboard, which shows nothing yet. Its rows (ListUiZone) and
// entries (_listUiLead) are authored; it only keeps a refresh timer going.

#include <string>
#include <vector>

#include "platform/base/Object.h"
#include "platform/reflect/Asset.h"
#include "platform/scene/Component.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

namespace teller {

// A row's interface parts.
struct StatisticsUi {
    Ref<GameObject> Zone;
    Ref<Text> Name;
    Ref<Text> Power;
    void Reflect(Fields& f) {
        f("Zone", Zone);
        f("Name", Name);
        f("Power", Power);
    }
};

// One entry of the board.
struct StatisticsChar {
    std::string Name;
    int Power = 0;
    Asset<teller::Sprite> Sprite;
    void Reflect(Fields& f) {
        f("Name", Name);
        f("Power", Power);
        f("Sprite", Sprite);
    }
};

class LeaderBoard : public Component {
public:
    TELLER_COMPONENT(LeaderBoard)
    void Reflect(Fields& f) override;

    void UpdateLeaderBoard() {}

    std::vector<StatisticsUi> ListUiZone;

protected:
    void Update() override;

private:
    float _timeUpdate = 0;
    float _timerUpdate = 0;
    std::vector<StatisticsChar> _listUiLead;
};

}  // namespace teller
