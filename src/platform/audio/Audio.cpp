/*
 * Starts sounds on behalf of components, logs each start, and keeps voices moving when no device
 * pulls the mix. The free functions look up the engine's Audio system and do nothing without one.
 * Audio records the path and the mixer's clock, then hands the clip to the mixer. OnUpdate drives
 * the mixer only while there is no output, so its clock is not advanced twice.
 */
#include "platform/audio/Audio.h"

#include "platform/scene/AssetLibrary.h"
#include "platform/scene/Component.h"

namespace teller {

void SoundClip::Reflect(Fields& f) {
    f("clip", clip);
    f("volume", volume);
}

VoiceId Audio::PlayLoop(const SoundClip& sound) {
    if (!sound.clip)
        return mixer_.Play(nullptr);
    Played(sound.clip.path);
    return mixer_.PlayLoop(std::static_pointer_cast<const Sound>(sound.clip.data), sound.volume);
}

void Audio::Played(const std::string& path) {
    played_.push_back(path);
    lastPlayed_ = path;
    // Divided as doubles and narrowed last: 72000 frames done at 48000 a second records 1.5.
    playedAt_.push_back(static_cast<float>(static_cast<double>(mixer_.framesDone()) / kMixRate));
}

void Audio::SetMuted(bool muted) {
    muted_ = muted;
    // Either flag gives volume 0, so unmuting a silenced run changes muted_ but nothing is heard.
    mixer_.SetMasterVolume(muted_ || silenced_ ? 0.0f : 1.0f);
}

void Audio::SilenceRun() {
    silenced_ = true;
    SetMuted(muted_);
}

void Audio::Reflect(Fields& f) {
    f("played", played_);
    f("playedAt", playedAt_);
    f("lastPlayed", lastPlayed_);
    f("muted", muted_);
    f("silenced", silenced_);
}

VoiceId PlaySound(Component& owner, const SoundClip& sound) {
    Audio* audio = owner.engine().GetSystem<Audio>();
    // The mixer numbers voices from 1, so 0 can stand for no voice.
    return audio && sound ? audio->Play(sound) : 0;
}

VoiceId PlayLoop(Component& owner, const SoundClip& sound) {
    Audio* audio = owner.engine().GetSystem<Audio>();
    return audio && sound ? audio->PlayLoop(sound) : 0;
}

void StopSound(Component& owner, VoiceId& voice) {
    if (voice == 0)
        return;
    if (Audio* audio = owner.engine().GetSystem<Audio>())
        audio->Stop(voice);
    voice = 0;
}

VoiceId Audio::Play(const Asset<Sound>& sound, float volume) {
    if (!sound)
        return mixer_.Play(nullptr);
    Played(sound.path);
    return mixer_.Play(std::static_pointer_cast<const Sound>(sound.data), volume);
}

void Audio::OnUpdate(Engine& engine) {
    if (output_)
        return;
    // Silent: the voices run their length all the same.
    pendingFrames_ += static_cast<double>(engine.time().unscaledDeltaTime()) * kMixRate;
    // Only whole frames advance and the fraction waits: 4.8 pending frames move the voices by 4
    // and leave 0.8.
    const auto frames = static_cast<std::size_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);
    mixer_.Advance(frames);
}

void Audio::OnSceneUnloading(Engine&, Scene&) {
    mixer_.StopLoops();
}

void RegisterAudioAssets(AssetLibrary& assets) {
    assets.Register<Sound>([](const AssetSource& source) {
        const std::string bytes = source.ReadText();
        return DecodeWav({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                         source.displayFile());
    });
}

}  // namespace teller
