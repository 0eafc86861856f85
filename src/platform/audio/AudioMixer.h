#pragma once
// AudioMixer: the voices that are playing, summed into the output.
//
// Play starts a voice of a sound at a volume and returns its id; each voice plays once and
// ends by itself. Mix adds the next frames of every voice into a buffer (the device's audio
// thread calls it); Advance moves the voices on without producing sound (no device: the
// voices still start, run their length and end, for whoever watches them). Thread-safe: the
// game calls Play and Stop on its thread while the device mixes on its own.
//
// A looping voice plays round until stopped (a grinder's hum, the music). At most kMaxVoices
// play at once; a new one beyond that replaces the oldest one-shot (a loop only when every voice
// is a loop).

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

#include "platform/audio/Sound.h"

namespace teller {

using VoiceId = std::uint64_t;

class AudioMixer {
public:
    static constexpr std::size_t kMaxVoices = 16;

    // Volume 0 to 1 (more is allowed; the mix is clipped to -1..1).
    VoiceId Play(std::shared_ptr<const Sound> sound, float volume = 1);
    VoiceId PlayLoop(std::shared_ptr<const Sound> sound, float volume = 1);
    // Ends a voice where it stands; an ended or unknown id does nothing.
    void Stop(VoiceId id);
    void StopAll();
    void StopLoops();
    bool IsPlaying(VoiceId id) const;
    std::size_t voiceCount() const;

    void SetMasterVolume(float volume);
    float masterVolume() const;

    // Adds `out.size() / kMixChannels` frames of every voice into `out` (zero it first for a
    // fresh buffer) and moves them on; ended voices go.
    void Mix(std::span<float> out);
    // Moves every voice on by `frames` without mixing.
    void Advance(std::size_t frames);
    // Frames mixed or moved on since the mixer began: the output's own clock, which a recording
    // of it follows exactly.
    std::uint64_t framesDone() const;

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const Sound> sound;
        float volume;
        bool loop = false;
        std::size_t frame = 0;
    };
    VoiceId Start(std::shared_ptr<const Sound> sound, float volume, bool loop);

    mutable std::mutex mutex_;
    std::vector<Voice> voices_;
    VoiceId nextId_ = 1;
    float master_ = 1;
    std::uint64_t framesDone_ = 0;
};

}  // namespace teller
