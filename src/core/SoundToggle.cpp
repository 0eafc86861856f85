/*
 * Keeps one mute flag in step with the audio system, the store and the button's look. Construct
 * loads and applies the stored choice, OnCreate connects the button and draws the first state, and
 * each tap runs Toggle, which applies, saves and redraws. The button, label and icon may each be
 * left unset.
 */
#include "core/SoundToggle.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SoundToggle);

void SoundToggle::Construct(KeyValueStore& keyValueStore, SaveStatus& saveStatus,
                            Audio& gameAudio) {
    store_ = &keyValueStore;
    status_ = &saveStatus;
    audio_ = &gameAudio;
    // At injection, so the stored choice holds from the first frame, panel shown or not.
    muted_ = store_->GetInt(kMutedKey, 0) != 0;
    audio_->SetMuted(muted_);
}

void SoundToggle::Reflect(Fields& f) {
    f("button", button);
    f("label", label_);
    f("icon", icon_);
    f("textIfOn", textIfOn_);
    f("textIfOff", textIfOff_);
    f("colorIfOn", colorIfOn_);
    f("colorIfOff", colorIfOff_);
    f("muted", muted_);
}

void SoundToggle::OnCreate() {
    if (button)
        onClick_ = button->onClick.Add([this] { Toggle(); });
    Show();
}

void SoundToggle::Toggle() {
    muted_ = !muted_;
    // The sound changes before the save, so a failed write doesn't stop the player's choice from
    // taking effect in this run.
    audio_->SetMuted(muted_);
    Save();
    Show();
}

void SoundToggle::Save() {
    try {
        store_->SetInt(kMutedKey, muted_ ? 1 : 0);
    } catch (const StoreError& e) {
        // The retry reads muted_ when it runs, so it stores the latest choice even if the player
        // has tapped again since the failure.
        status_->Failed(kMutedKey, e, [this] { store_->SetInt(kMutedKey, muted_ ? 1 : 0); });
    }
}

void SoundToggle::Show() {
    if (label_)
        label_->text = muted_ ? textIfOff_ : textIfOn_;
    if (icon_)
        icon_->color = muted_ ? colorIfOff_ : colorIfOn_;
}

}  // namespace teller
