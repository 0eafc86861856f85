#include "platform/audio/Audio.h"

#include "platform/scene/AssetLibrary.h"

namespace teller {

VoiceId Audio::Play(const Asset<Sound>& sound, float volume, bool loop) {
    if (!sound)
        return mixer_.Play(nullptr);
    played_.push_back(sound.path);
    return mixer_.Play(std::static_pointer_cast<const Sound>(sound.data), volume, loop);
}

void Audio::OnUpdate(Engine& engine) {
    if (output_)
        return;
    // Silent: the voices run their length all the same.
    pendingFrames_ += static_cast<double>(engine.time().unscaledDeltaTime()) * kMixRate;
    const auto frames = static_cast<std::size_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);
    mixer_.Advance(frames);
}

void Audio::OnSceneUnloading(Engine&, Scene&) {
    mixer_.StopAll();
}

void RegisterAudioAssets(AssetLibrary& assets) {
    assets.Register<Sound>([](const AssetSource& source) {
        const std::string bytes = source.ReadText();
        return DecodeWav({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                         source.displayFile());
    });
}

}  // namespace teller
