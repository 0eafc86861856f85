#include "crafting/Brush.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/ScreenHitInput.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Brush);

void Brush::Reflect(Fields& f) {
    f("screenHitInput", screenHitInput);
    f("paintSphere", paintSphere);
}

}  // namespace teller
