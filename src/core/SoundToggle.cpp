#include "core/SoundToggle.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SoundToggle);

void SoundToggle::Construct(KeyValueStore& keyValueStore, SaveStatus& saveStatus,
                            Audio& gameAudio) {
    store = &keyValueStore;
    status = &saveStatus;
    audio = &gameAudio;
    // At injection, so the stored choice holds from the first frame, panel shown or not.
    muted = store->GetInt(MUTED_KEY, 0) != 0;
    audio->SetMuted(muted);
}

void SoundToggle::Reflect(Fields& f) {
    f("button", button);
    f("label", label);
    f("icon", icon);
    f("textIfOn", textIfOn);
    f("textIfOff", textIfOff);
    f("colorIfOn", colorIfOn);
    f("colorIfOff", colorIfOff);
    f("muted", muted);
}

void SoundToggle::OnCreate() {
    if (button)
        onClick_ = button->onClick.Add([this] { Toggle(); });
    Show();
}

void SoundToggle::Toggle() {
    muted = !muted;
    audio->SetMuted(muted);
    Save();
    Show();
}

void SoundToggle::Save() {
    try {
        store->SetInt(MUTED_KEY, muted ? 1 : 0);
    } catch (const StoreError& e) {
        status->Failed(MUTED_KEY, e, [this] { store->SetInt(MUTED_KEY, muted ? 1 : 0); });
    }
}

void SoundToggle::Show() {
    if (label)
        label->text = muted ? textIfOff : textIfOn;
    if (icon)
        icon->color = muted ? colorIfOff : colorIfOn;
}

}  // namespace teller
