#pragma once
// Sound: a short effect held in memory, in the mixer's format (32-bit float, kMixChannels
// interleaved channels at kMixRate frames a second), ready to play without conversion.
//
//     std::shared_ptr<Sound> click = DecodeWav(bytes, "sounds/KeyClick.wav");
//
// The asset kind "sound" reads WAV files (any format SDL reads: 8/16/32-bit PCM, float, mono or
// stereo, any rate); they are converted once, when loaded.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace teller {

inline constexpr int kMixRate = 48000;
inline constexpr int kMixChannels = 2;
// Effects are short; longer or bigger files are refused when decoded.
inline constexpr std::size_t kMaxWavBytes = 8u << 20;
inline constexpr double kMaxSoundSeconds = 30;

struct Sound {
    static constexpr std::string_view kAssetKind = "sound";
    std::vector<float> samples;  // interleaved, kMixChannels a frame

    std::size_t frames() const { return samples.size() / kMixChannels; }
    float seconds() const { return static_cast<float>(frames()) / kMixRate; }
};

// Decodes a WAV file's bytes. Throws std::runtime_error naming `name` when they are not a WAV
// SDL can read.
std::shared_ptr<Sound> DecodeWav(std::span<const std::uint8_t> bytes, const std::string& name);

}  // namespace teller
