#pragma once
// SoundToggle: the small speaker button on the start panel. A tap turns the game's sound off or
// on; the choice is saved ("MUTED") and applied again when the next run starts. A run started
// with --mute stays silent whatever is stored.

#include <string>

#include "platform/audio/Audio.h"
#include "platform/scene/Component.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace teller {

class KeyValueStore;
class SaveStatus;

class SoundToggle : public Component {
public:
    TELLER_COMPONENT(SoundToggle)
    static constexpr const char* kMutedKey = "MUTED";

    void Construct(KeyValueStore& store, SaveStatus& status, Audio& audio);
    void Reflect(Fields& f) override;

    void Toggle();
    bool isMuted() const { return muted_; }

protected:
    void OnCreate() override;

private:
    void Show();
    void Save();

    Ref<Button> button;
    Ref<Text> label_;
    Ref<Image> icon_;
    std::string textIfOn_;
    std::string textIfOff_;
    Color colorIfOn_ = Color::White();
    Color colorIfOff_ = Color::White();
    bool muted_ = false;
    KeyValueStore* store_ = nullptr;
    SaveStatus* status_ = nullptr;
    Audio* audio_ = nullptr;
    Subscription onClick_;
};

}  // namespace teller
