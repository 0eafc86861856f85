/*
 * Turns the bytes of a WAV file into interleaved float samples in the mixer's format, using SDL.
 * The byte count is bounded before SDL parses the file and the playing time before conversion, so
 * oversized input is refused before the large allocations. Failures throw with the given name in
 * front, and SDL's buffer is freed by hand on each path once it is loaded.
 */
#include "platform/audio/Sound.h"

#include <SDL.h>

#include <cstring>
#include <stdexcept>

namespace teller {

std::shared_ptr<Sound> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name) {
    if (bytes.empty())
        throw std::runtime_error(name + ": not a WAV file (it is empty)");
    // Converted to float stereo at the mix rate a file grows many times over: bound it first.
    if (bytes.size() > kMaxWavBytes)
        throw std::runtime_error(name + ": a sound file of at most " +
                                 std::to_string(kMaxWavBytes) + " bytes is expected, found " +
                                 std::to_string(bytes.size()));
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_AudioSpec source;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    // The 1 makes SDL close rw whether or not the load succeeds, so it is not closed here.
    if (!rw || !SDL_LoadWAV_RW(rw, 1, &source, &buffer, &length))
        throw std::runtime_error(name + ": not a WAV file SDL can read (" + SDL_GetError() + ")");

    // For 16-bit stereo a frame is 16 / 8 * 2 = 4 bytes, so 7056000 bytes at 44100 Hz last 40
    // seconds and are refused.
    const int frameBytes = SDL_AUDIO_BITSIZE(source.format) / 8 * source.channels;
    if (frameBytes > 0 && source.freq > 0 &&
        static_cast<double>(length) / frameBytes / source.freq > kMaxSoundSeconds) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error(name + ": a sound of at most " +
                                 std::to_string(static_cast<int>(kMaxSoundSeconds)) +
                                 " seconds is expected");
    }
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, source.format, source.channels, source.freq, AUDIO_F32SYS,
                          kMixChannels, kMixRate) < 0) {
        SDL_FreeWAV(buffer);
        throw std::runtime_error(name + ": cannot convert its samples (" + SDL_GetError() + ")");
    }
    // SDL converts in place, so the buffer needs room for the largest stage, len_mult times the
    // source length.
    std::vector<std::uint8_t> work(static_cast<std::size_t>(length) *
                                   static_cast<std::size_t>(cvt.len_mult));
    std::memcpy(work.data(), buffer, length);
    SDL_FreeWAV(buffer);
    cvt.buf = work.data();
    cvt.len = static_cast<int>(length);
    if (cvt.needed && SDL_ConvertAudio(&cvt) < 0)
        throw std::runtime_error(name + ": cannot convert its samples (" + SDL_GetError() + ")");
    const std::size_t converted = cvt.needed ? static_cast<std::size_t>(cvt.len_cvt) : length;

    auto sound = std::make_shared<Sound>();
    // Only whole frames of 8 bytes are kept: 8004 converted bytes give 1000 frames.
    const std::size_t frames = converted / (sizeof(float) * kMixChannels);
    sound->samples.resize(frames * kMixChannels);
    std::memcpy(sound->samples.data(), work.data(), sound->samples.size() * sizeof(float));
    return sound;
}

}  // namespace teller
