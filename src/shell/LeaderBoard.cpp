/*
 * Runs a repeating timer on game time.
 */
#include "shell/LeaderBoard.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LeaderBoard);

void LeaderBoard::Reflect(Fields& f) {
    f("_timeUpdate", _timeUpdate);
    f("_timerUpdate", _timerUpdate);
    f("ListUiZone", ListUiZone);
    f("_listUiLead", _listUiLead);
}

void LeaderBoard::Update() {
    const float next = _timerUpdate + engine().time().deltaTime();
    // Restarts from 0 without carrying the excess: with `_timeUpdate` at 2, 1.9 plus 0.2 gives 0.
    _timerUpdate = next >= _timeUpdate ? 0 : next;
}

}  // namespace teller
