/*
 * Opens SDL's default audio device so that its callback pulls blocks from the mixer. The callback
 * keeps a bare pointer to the mixer, so the mixer must outlive the returned output.
 */
#include "platform/device/SdlAudio.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "platform/base/Log.h"

namespace teller {

namespace {

class SdlAudioOutput final : public AudioOutput {
public:
    SdlAudioOutput(SDL_AudioDeviceID device) : device_(device) { SDL_PauseAudioDevice(device_, 0); }
    ~SdlAudioOutput() override {
        // Closing comes first, as it ends the callbacks before the subsystem goes.
        SDL_CloseAudioDevice(device_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    SDL_AudioDeviceID device_;
};

void Pull(void* mixer, Uint8* stream, int length) {
    float* out = reinterpret_cast<float*>(stream);
    const std::size_t count = static_cast<std::size_t>(length) / sizeof(float);
    // SDL does not clear the buffer, so it starts as silence for Mix to work on.
    std::fill(out, out + count, 0.0f);
    static_cast<AudioMixer*>(mixer)->Mix({out, count});
}

}  // namespace

std::unique_ptr<AudioOutput> OpenSdlAudio(AudioMixer& mixer, std::string& problem) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = kMixRate;
    want.format = AUDIO_F32SYS;
    want.channels = kMixChannels;
    want.samples = 512;
    want.callback = &Pull;
    want.userdata = &mixer;
    SDL_AudioSpec have{};
    // Allowing no changes (the last 0) makes SDL convert, so Pull gets exactly the format asked
    // for.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        problem = std::string("no sound: ") + SDL_GetError();
        // Balances the init above, since no output exists whose destructor would do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return std::make_unique<SdlAudioOutput>(device);
}

std::unique_ptr<AudioOutput> OpenSdlAudio(AudioMixer& mixer, Log& log) {
    std::string problem;
    std::unique_ptr<AudioOutput> output = OpenSdlAudio(mixer, problem);
    if (!problem.empty())
        log.Warning(problem);
    return output;
}

}  // namespace teller
