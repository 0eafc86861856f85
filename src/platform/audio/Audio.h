#pragma once
// Audio: the engine's sound effects. Components play sounds through it; a device plays the mix.
//
//     auto* audio = engine().GetSystem<Audio>();
//     VoiceId v = audio->Play(clickSound, 0.8f);   // an Asset<Sound> field, a volume 0 to 1
//     audio->Stop(v);
//
// A component that makes a sound holds a SoundClip field (the clip and its volume, authored
// together) and plays it with PlaySound(*this, clip), or starts a loop that runs until it stops
// it with PlayLoop / StopSound (a loop is also stopped with its scene):
//
//     { "openSound": { "clip": "sounds/DoorOpen.wav", "volume": 0.6 } }
//     VoiceId hum = PlayLoop(*this, grinderHum);  ...  StopSound(*this, hum);
//
// The application adds the system; the window's device plugs in an SDL audio output (SDL pulls
// the mix on its own thread). Without an output (headless, or no sound device to be had) the
// voices still start and run their length in real time, silently: tests and scripts see what
// was played through played() and IsPlaying() (play scripts read `Audio.played`, and
// `Audio.played.count`). Sounds play on real time: a time scale of 0 does not freeze them. When
// the active scene goes its loops stop; an effect already started plays to its end, so a scene
// change never cuts one off. Muted, everything runs the same without being heard.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Sound.h"
#include "platform/reflect/Asset.h"
#include "platform/reflect/Fields.h"
#include "platform/runtime/Engine.h"

namespace teller {

class Component;

// A sound as a component authors it: the clip and the volume it plays at.
struct SoundClip {
    Asset<Sound> clip;
    float volume = 1;
    void Reflect(Fields& f);
    explicit operator bool() const { return static_cast<bool>(clip); }
};

// A device pulling from a mixer; it stops when destroyed.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

class Audio : public EngineSystem {
public:
    // Starts the sound; an empty asset plays nothing (and returns an id that is not playing).
    VoiceId Play(const Asset<Sound>& sound, float volume = 1);
    VoiceId Play(const SoundClip& sound) { return Play(sound.clip, sound.volume); }
    // Plays round until stopped, or until its scene goes.
    VoiceId PlayLoop(const SoundClip& sound);
    void Stop(VoiceId id) { mixer_.Stop(id); }
    bool IsPlaying(VoiceId id) const { return mixer_.IsPlaying(id); }
    // Every sound started, by its asset path, in order.
    const std::vector<std::string>& played() const { return played_; }

    // The player's sound setting; SilenceRun (--mute) keeps this run silent whatever it says.
    void SetMuted(bool muted);
    bool muted() const { return muted_; }
    void SilenceRun();

    // When each of played() started, in seconds of the mix (AudioMixer::framesDone): a recording
    // of the output holds it at that time, to within one block of the device.
    const std::vector<float>& playedAt() const { return playedAt_; }

    // For play scripts and inspection: `played`, `playedAt`, `lastPlayed`, `muted` and
    // `silenced`.
    void Reflect(Fields& f);

    AudioMixer& mixer() { return mixer_; }
    void SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
    bool hasOutput() const { return output_ != nullptr; }

    void OnUpdate(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

private:
    AudioMixer mixer_;
    std::unique_ptr<AudioOutput> output_;  // after the mixer: it goes first
    void Played(const std::string& path);

    std::vector<std::string> played_;
    std::vector<float> playedAt_;
    std::string lastPlayed_;
    bool muted_ = false;
    bool silenced_ = false;
    double pendingFrames_ = 0;
};

// A component's sounds, through its engine's Audio; without one (a test world) nothing plays.
VoiceId PlaySound(Component& owner, const SoundClip& sound);
VoiceId PlayLoop(Component& owner, const SoundClip& sound);
// Stops the voice and clears `voice`; a voice of 0 (none) is passed over.
void StopSound(Component& owner, VoiceId& voice);

class AssetLibrary;
// The asset kind "sound": WAV files (see Sound.h).
void RegisterAudioAssets(AssetLibrary& assets);

}  // namespace teller
