#pragma once
// Brush: the paint stage's brush in the scene: the screen-hit input that turns touches into hits
// on the card and the paint sphere it paints with. The paint stage sets the sphere's blend and
// switches the brush's object on and off; the brush's own part is its sound, a loop heard while a
// stroke is on the card.

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace teller {

class PaintSphere;
class ScreenHitInput;

class Brush : public Component {
public:
    TELLER_COMPONENT(Brush)

    void Reflect(Fields& f) override;
    // Left empty: the paint stage's design decides the colour.
    void SetColor(Color) {}

    Ref<ScreenHitInput> screenHitInput;
    Ref<PaintSphere> paintSphere;

protected:
    void Update() override;
    void OnDisable() override;

private:
    SoundClip strokeSound_;
    VoiceId voice_ = 0;
};

}  // namespace teller
