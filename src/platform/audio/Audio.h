#pragma once
// Audio: the engine's sound effects. Components play sounds through it; a device plays the mix.
//
//     auto* audio = engine().GetSystem<Audio>();
//     VoiceId v = audio->Play(clickSound, 0.8f);   // an Asset<Sound> field, a volume 0 to 1
//     audio->Stop(v);
//
// The application adds the system; the window's device plugs in an SDL audio output (SDL pulls
// the mix on its own thread). Without an output (headless, or no sound device to be had) the
// voices still start and run their length in real time, silently: tests and scripts see what
// was played through played() and IsPlaying(). Sounds play on real time: a time scale of 0 does
// not freeze them. When the active scene goes, every voice stops.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/Sound.h"
#include "platform/reflect/Asset.h"
#include "platform/runtime/Engine.h"

namespace teller {

// A device pulling from a mixer; it stops when destroyed.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
};

class Audio : public EngineSystem {
public:
    // Starts the sound; an empty asset plays nothing (and returns an id that is not playing).
    // A looping sound plays on until it is stopped.
    VoiceId Play(const Asset<Sound>& sound, float volume = 1, bool loop = false);
    void Stop(VoiceId id) { mixer_.Stop(id); }
    bool IsPlaying(VoiceId id) const { return mixer_.IsPlaying(id); }
    // Every sound started, by its asset path, in order.
    const std::vector<std::string>& played() const { return played_; }

    AudioMixer& mixer() { return mixer_; }
    void SetOutput(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
    bool hasOutput() const { return output_ != nullptr; }

    void OnUpdate(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

private:
    AudioMixer mixer_;
    std::unique_ptr<AudioOutput> output_;  // after the mixer: it goes first
    std::vector<std::string> played_;
    double pendingFrames_ = 0;
};

class AssetLibrary;
// The asset kind "sound": WAV files (see Sound.h).
void RegisterAudioAssets(AssetLibrary& assets);

}  // namespace teller
