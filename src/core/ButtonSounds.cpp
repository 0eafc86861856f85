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
    f("tap", tap);
    f("quietUnder", quietUnder);
}

void ButtonSounds::OnEnable() {
    if (UiSystem* ui = engine().GetSystem<UiSystem>())
        onClick_ = ui->onAnyClick.Add([this](Button& button) { Clicked(button); });
}

void ButtonSounds::OnDisable() {
    onClick_.Reset();
}

void ButtonSounds::Clicked(Button& button) {
    for (const Transform* t = &button.transform(); t; t = t->parent())
        for (const Ref<GameObject>& quiet : quietUnder)
            if (quiet.Get() == &t->gameObject())
                return;
    PlaySound(*this, tap);
}

void MusicLoop::Reflect(Fields& f) {
    f("music", music);
}

void MusicLoop::OnEnable() {
    voice_ = PlayLoop(*this, music);
}

void MusicLoop::OnDisable() {
    StopSound(*this, voice_);
}

}  // namespace teller
