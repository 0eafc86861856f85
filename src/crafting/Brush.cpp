/*
 * Keeps the stroke sound in step with the hit input, which Update polls.
 */
#include "crafting/Brush.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/ScreenHitInput.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Brush);

void Brush::Reflect(Fields& f) {
    f("screenHitInput", screenHitInput);
    f("paintSphere", paintSphere);
    f("strokeSound", strokeSound_);
}

void Brush::Update() {
    const bool stroking = screenHitInput && screenHitInput->isStroking();
    // A voice of 0 means no loop is held; without this test each update of a stroke would start
    // another.
    if (stroking && voice_ == 0)
        voice_ = PlayLoop(*this, strokeSound_);
    else if (!stroking)
        StopSound(*this, voice_);
}

void Brush::OnDisable() {
    // Ends a loop that is still playing when the brush is switched off during a stroke.
    StopSound(*this, voice_);
}

}  // namespace teller
