/*
 * Plays interface sounds through two separate components. One listens to the UI system's event for
 * clicks on any button while enabled, and filters each click by where the button sits in the
 * scene; the other ties a looping voice to its own enable and disable.
 */
#include "core/ButtonSounds.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ButtonSounds);
TELLER_REGISTER_COMPONENT(MusicLoop);

void ButtonSounds::Reflect(Fields& f) {
    f("tap", tap_);
    f("quietUnder", quietUnder_);
}

void ButtonSounds::OnEnable() {
    if (UiSystem* ui = engine().GetSystem<UiSystem>())
        onClick_ = ui->onAnyClick.Add([this](Button& button) { Clicked(button); });
}

void ButtonSounds::OnDisable() {
    onClick_.Reset();
}

void ButtonSounds::Clicked(Button& button) {
    // The walk starts at the button's own object and climbs to the root, so listing either the
    // button or any ancestor silences it.
    for (const Transform* t = &button.transform(); t; t = t->parent())
        for (const Ref<GameObject>& quiet : quietUnder_)
            if (quiet.Get() == &t->gameObject())
                return;
    PlaySound(*this, tap_);
}

void MusicLoop::Reflect(Fields& f) {
    f("music", music_);
}

void MusicLoop::OnEnable() {
    voice_ = PlayLoop(*this, music_);
}

void MusicLoop::OnDisable() {
    StopSound(*this, voice_);
}

}  // namespace teller
