// The typing and reward stages' engine pieces: building the 36 letter and digit meshes (what a
// scene with the keyboards' symbol templates adds to its load), and mixing one block of sound
// for the audio device with every voice busy.

#include <benchmark/benchmark.h>

#include <string>

#include "platform/audio/AudioMixer.h"
#include "platform/render/GlyphShapes.h"
#include "platform/render/Renderer.h"

namespace teller {
namespace {

void BM_GlyphMeshesAZ09(benchmark::State& state) {
    const auto face = LoadGlyphShapes(Renderer::kBoldFontFile);
    const std::string symbols = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (auto _ : state)
        for (const char c : symbols)
            benchmark::DoNotOptimize(GlyphMesh(*face, static_cast<char32_t>(c), 0.04f, 0.008f));
}
BENCHMARK(BM_GlyphMeshesAZ09)->Unit(benchmark::kMillisecond);

// One 512-frame block (about 11 ms of sound) with the mixer full.
void BM_MixBlockAllVoices(benchmark::State& state) {
    AudioMixer mixer;
    auto sound = std::make_shared<Sound>();
    sound->samples.assign(static_cast<std::size_t>(kMixRate) * 60 * kMixChannels, 0.01f);
    for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i)
        mixer.Play(sound, 0.5f);
    std::vector<float> block(512 * kMixChannels);
    for (auto _ : state) {
        std::fill(block.begin(), block.end(), 0.0f);
        mixer.Mix(block);
        benchmark::DoNotOptimize(block.data());
    }
}
BENCHMARK(BM_MixBlockAllVoices)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace teller

BENCHMARK_MAIN();
