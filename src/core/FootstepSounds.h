#pragma once
// FootstepSounds: a character's steps, a loop heard while its object moves over the floor faster
// than `minSpeed` (metres a second) and stopped as soon as it stands, whatever moves it.

#include "platform/audio/Audio.h"
#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace teller {

class FootstepSounds : public Component {
public:
    TELLER_COMPONENT(FootstepSounds)
    void Reflect(Fields& f) override;
    bool isStepping() const { return voice_ != 0; }

protected:
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

private:
    SoundClip steps_;
    float minSpeed_ = 0;
    Vec3 last_{0};
    VoiceId voice_ = 0;
};

}  // namespace teller
