#pragma once
// PinStageInstaller: an inert component. The PIN step's bindings
// live in RewardStageInstaller (the reward stage runs the PIN step itself), so this one binds
// nothing and does nothing each frame.

#include "platform/scene/Component.h"

namespace teller {

class PinStageInstaller : public Component {
public:
    TELLER_COMPONENT(PinStageInstaller)
};

}  // namespace teller
