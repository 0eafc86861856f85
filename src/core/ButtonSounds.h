#pragma once
// ButtonSounds: one tap sound for every button the player presses (START, ALLOW, DONE, NEXT,
// OK...), placed once in a scene. Buttons under `quietUnder` (the keyboards, whose keys make
// their own click) stay quiet here.

#include <vector>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"

namespace teller {

class Button;

class ButtonSounds : public Component {
public:
    TELLER_COMPONENT(ButtonSounds)
    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Clicked(Button& button);

    SoundClip tap_;
    std::vector<Ref<GameObject>> quietUnder_;
    Subscription onClick_;
};

// MusicLoop: a quiet music loop that plays while its object is active.
class MusicLoop : public Component {
public:
    TELLER_COMPONENT(MusicLoop)
    void Reflect(Fields& f) override;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    SoundClip music_;
    VoiceId voice_ = 0;
};

}  // namespace teller
