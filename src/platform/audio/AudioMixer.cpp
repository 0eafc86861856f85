/*
 * Keeps the list of playing voices and either sums them into a float buffer or moves them on
 * unheard. One-shots and loops start through the same routine, which appends, so the list stays in
 * start order. Mix and Advance both move the voices and the frame clock, then drop voices that
 * reached their end. The one mutex guards all of this state and is not recursive, so code holding
 * it must not call another method that locks.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>

namespace teller {

VoiceId AudioMixer::Play(std::shared_ptr<const Sound> sound, float volume) {
    return Start(std::move(sound), volume, false);
}

VoiceId AudioMixer::PlayLoop(std::shared_ptr<const Sound> sound, float volume) {
    return Start(std::move(sound), volume, true);
}

VoiceId AudioMixer::Start(std::shared_ptr<const Sound> sound, float volume, bool loop) {
    std::lock_guard lock(mutex_);
    const VoiceId id = nextId_++;
    // An empty sound must stay out of the list: as a loop it would keep Mix going round forever
    // and make Advance take a remainder by zero.
    if (!sound || sound->frames() == 0)
        return id;  // nothing to hear: a voice that has already ended
    if (voices_.size() >= kMaxVoices) {
        // A loop stands for something still going on; an effect half heard matters less.
        auto oldest =
            std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        // The first match is the oldest, as the list is in start order.
        voices_.erase(oldest != voices_.end() ? oldest : voices_.begin());
    }
    voices_.push_back({id, std::move(sound), std::max(0.0f, volume), loop});
    return id;
}

void AudioMixer::Stop(VoiceId id) {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::StopAll() {
    std::lock_guard lock(mutex_);
    voices_.clear();
}

void AudioMixer::StopLoops() {
    std::lock_guard lock(mutex_);
    std::erase_if(voices_, [](const Voice& v) { return v.loop; });
}

bool AudioMixer::IsPlaying(VoiceId id) const {
    std::lock_guard lock(mutex_);
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

std::size_t AudioMixer::voiceCount() const {
    std::lock_guard lock(mutex_);
    return voices_.size();
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard lock(mutex_);
    master_ = std::max(0.0f, volume);
}

float AudioMixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}

void AudioMixer::Mix(std::span<float> out) {
    std::lock_guard lock(mutex_);
    const std::size_t frames = out.size() / kMixChannels;
    for (Voice& v : voices_) {
        const float gain = v.volume * master_;
        std::size_t done = 0;
        // A loop shorter than the buffer goes round within one call: 100 frames into 256 are added
        // as 100, 100 and 56. A one-shot passes once and leaves the rest of the buffer as it was.
        do {
            const std::size_t n = std::min(frames - done, v.sound->frames() - v.frame);
            const float* from = v.sound->samples.data() + v.frame * kMixChannels;
            float* to = out.data() + done * kMixChannels;
            for (std::size_t i = 0; i < n * kMixChannels; ++i)
                to[i] += from[i] * gain;
            v.frame += n;
            done += n;
            // Wrapped here because the erase below takes a position at the end for a finished
            // voice.
            if (v.loop && v.frame >= v.sound->frames())
                v.frame = 0;
        } while (v.loop && done < frames);
    }
    framesDone_ += frames;
    // Clipped after the whole sum, so voices can still cancel: 0.8 + 0.7 - 0.6 gives 0.9.
    for (float& s : out)
        s = std::clamp(s, -1.0f, 1.0f);
    std::erase_if(voices_, [](const Voice& v) { return v.frame >= v.sound->frames(); });
}

std::uint64_t AudioMixer::framesDone() const {
    std::lock_guard lock(mutex_);
    return framesDone_;
}

void AudioMixer::Advance(std::size_t frames) {
    std::lock_guard lock(mutex_);
    framesDone_ += frames;
    // From frame 90 of 100, moving on by 30 puts a loop at 20 and a one-shot at 100, where it is
    // erased.
    for (Voice& v : voices_)
        v.frame = v.loop ? (v.frame + frames) % v.sound->frames()
                         : std::min(v.sound->frames(), v.frame + frames);
    std::erase_if(voices_, [](const Voice& v) { return v.frame >= v.sound->frames(); });
}

}  // namespace teller
