#pragma once
// FeedbackPlayer: a bundle of effects authored together and played as one "juice" moment
// (the cash machine's cheer, a key's press): particles, a scale punch, a glow or light flash, a
// haptic pulse and a sound.
//
//     { "type": "FeedbackPlayer", "fields": {
//         "particles": ["Bank/ATM/Sparkles"],
//         "scalePunches": [{ "target": "Bank/ATM/Screen", "punch": [0.15, 0.15, 0.15],
//                            "duration": 0.45, "swings": 3 }],
//         "flashes": [{ "renderer": "Bank/ATM/Screen", "color": "#3FE07A", "duration": 0.5 }],
//         "haptics": ["Success"],
//         "sounds": [{ "clip": "sounds/CashGood.wav", "volume": 0.9 }] } }
//
// Play starts every effect at once; playing again restarts them (a punch starts again from the
// object's resting scale, it never stacks on one in progress). Stop ends them where they stand:
// punches and flashes stop at their current value, particle systems stop emitting (particles in
// flight live out their time), sounds stop. A target that is gone is passed over. Disabling or
// destroying the player stops it. Punches and flashes run on game time; sounds on real time.
//
// A punch scales its target (the player's own object when unset) to `punch` times its resting
// scale above it and back in `swings` half swings that die away over `duration`, ending exactly
// on the resting scale. A flash adds `color` to a renderer's own material's emission (the
// renderer gets a copy of its material the first time) and/or `intensity` to a light's, rising
// at once and fading back over `duration`. If something else changes a scale, emission or
// intensity between plays, the next play starts from that new value. The pulses go to the
// Haptics bound in the containers; a player that was never injected plays none.

#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Sound.h"
#include "platform/base/Color.h"
#include "platform/base/Object.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Tween.h"
#include "platform/scene/Component.h"
#include "platform/services/Haptics.h"

namespace teller {

struct FeedbackScalePunch {
    Ref<GameObject> target;  // empty: the player's own object
    Vec3 punch{0.2f};        // peak growth, as a share of the resting scale per axis
    float duration = 0.4f;   // seconds
    int swings = 4;          // half swings, the first one outwards
    void Reflect(Fields& f);
};

struct FeedbackFlash {
    Ref<MeshRenderer> renderer;    // its material's emission flashes
    Ref<DirectionalLight> light;   // its intensity flashes
    Color color = Color::White();  // emission added at the peak
    float intensity = 0.5f;        // light intensity added at the peak
    float duration = 0.3f;         // seconds
    void Reflect(Fields& f);
};

struct FeedbackSound {
    Asset<Sound> clip;
    float volume = 1;
    void Reflect(Fields& f);
};

class FeedbackPlayer : public Component {
public:
    TELLER_COMPONENT(FeedbackPlayer)

    std::vector<Ref<ParticleSystem>> particles;
    std::vector<FeedbackScalePunch> scalePunches;
    std::vector<FeedbackFlash> flashes;
    std::vector<HapticPulse> haptics;
    std::vector<FeedbackSound> sounds;

    void Construct(Haptics& device);
    void Reflect(Fields& f) override;

    void Play();
    void Stop();
    // Some effect still running: a punch, a flash, an emitting particle system or a sound.
    bool isPlaying() const;

    // The punch's share of growth at `t` from 0 to 1 of its duration: 0 at both ends.
    static float PunchAt(float t, int swings);
    // The flash's strength at `t` from 0 to 1 of its duration: 1 near the start, 0 at the end.
    static float FlashAt(float t);

protected:
    void OnDisable() override;

private:
    // What an effect last wrote, to tell its own value from someone else's.
    struct Written {
        bool set = false;
        Vec3 base{0}, last{0};
    };
    // The value to play from: `current`, unless it is the one the effect wrote last (a play in
    // progress), whose resting value it keeps.
    static Vec3 RestingValue(Written& w, Vec3 current);
    void PlayPunch(std::size_t index);
    void PlayFlash(std::size_t index);

    Haptics* haptics_ = nullptr;
    std::vector<Tween> tweens_;
    std::vector<std::shared_ptr<Written>> punchState_, flashState_, lightState_;
    std::vector<VoiceId> voices_;
};

}  // namespace teller
