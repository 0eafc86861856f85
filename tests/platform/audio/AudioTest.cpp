/*
 * Checks sound on its way from file bytes to a device. The first tests decode WAV data, built in
 * memory or shipped with the game, into float samples at the mixer's rate and channels. The mixer
 * tests call Mix with small buffers and read sample values, so their sounds are constants, or
 * ramps whose value tells the position. Audio puts a mixer into the engine, and the last test lets
 * an SDL device pull the mix from its own thread. Voices move on when Mix takes their samples or
 * Advance skips ahead, and tests follow them by their ids.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Audio.h"
#include "platform/device/SdlAudio.h"
#include "platform/runtime/EngineFixture.h"
#include "platform/scene/AssetLibrary.h"

namespace teller {
namespace {

// A 16-bit PCM WAV file's bytes.
std::vector<std::uint8_t> Wav(int rate, int channels, const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> out;
    // WAV fields are little-endian, lowest byte first: 44100 is 0xAC44 and goes out as 44 AC 00
    // 00.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    const auto data = static_cast<std::uint32_t>(samples.size() * 2);
    tag("RIFF");
    // The RIFF size leaves out its own 8 byte header: 4 for WAVE, 24 for the fmt chunk and 8 for
    // the data chunk's header make 36, and the samples come on top.
    u32(36 + data);
    tag("WAVE");
    tag("fmt ");
    // The fmt chunk has a fixed order: size 16, format 1 for PCM, channels, rate, bytes per
    // second, bytes per frame, bits per sample. Mono at 44100 gives 88200 bytes per second and 2
    // per frame.
    u32(16);
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(static_cast<std::uint32_t>(rate));
    u32(static_cast<std::uint32_t>(rate * channels * 2));
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    tag("data");
    u32(data);
    for (const std::int16_t s : samples)
        u16(static_cast<std::uint16_t>(s));
    return out;
}

// Samples are interleaved, one per channel, so a length in frames is multiplied by the channel
// count. A constant value lets a test read sums of voices straight from the mix.
std::shared_ptr<const Sound> Constant(std::size_t frames, float value) {
    auto s = std::make_shared<Sound>();
    s->samples.assign(frames * kMixChannels, value);
    return s;
}

TEST(Sound, DecodingConvertsToTheMixersRateAndChannels) {
    const struct {
        int rate, channels;
        std::size_t frames;
    } cases[] = {{kMixRate, 2, 480}, {22050, 1, 2205}, {44100, 1, 4410}, {44100, 2, 441}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.channels) + " channels");
        // 16384 of 32768 is half scale, hence the 0.5 below.
        const std::vector<std::int16_t> samples(c.frames * static_cast<std::size_t>(c.channels),
                                                16384);
        const auto sound = DecodeWav(Wav(c.rate, c.channels, samples), "test.wav");
        const double seconds = static_cast<double>(c.frames) / c.rate;
        // The length in seconds must survive resampling, give or take two source frames: 2205
        // frames at 22050 Hz are 0.1 s.
        EXPECT_NEAR(sound->seconds(), seconds, 2.0 / c.rate);
        // Mid-way (away from the resampler's edges) both channels carry the half-scale value.
        const std::size_t mid = sound->frames() / 2;
        EXPECT_NEAR(sound->samples[mid * 2], 0.5f, 0.01f);
        EXPECT_NEAR(sound->samples[mid * 2 + 1], 0.5f, 0.01f);
    }
}

TEST(Sound, BytesThatAreNoWavAreRefusedNamingTheFile) {
    const std::vector<std::vector<std::uint8_t>> cases = {
        {},
        {'R', 'I', 'F', 'F', 0, 0},
        std::vector<std::uint8_t>(64, 0x5A),
    };
    for (const auto& bytes : cases) {
        try {
            DecodeWav(bytes, "sounds/Broken.wav");
            ADD_FAILURE() << "accepted " << bytes.size() << " bytes";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("sounds/Broken.wav: ", 0), 0u) << e.what();
        }
    }
}

TEST(Sound, SoundsBeyondTheBoundAreRefusedBeforeTheyAreConverted) {
    // 31 seconds of stereo, as rate * 2 channels * 31: a well formed file, refused for its length.
    const std::vector<std::int16_t> minute(static_cast<std::size_t>(kMixRate) * 2 * 31, 0);
    EXPECT_THROW(DecodeWav(Wav(kMixRate, 2, minute), "sounds/Long.wav"), std::runtime_error);
    // One byte over the limit. Zeros are no WAV either, so finding the limit in the message shows
    // that the size was looked at first.
    const std::vector<std::uint8_t> huge(kMaxWavBytes + 1, 0);
    try {
        DecodeWav(huge, "sounds/Huge.wav");
        ADD_FAILURE() << "accepted";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("at most 8388608 bytes"), std::string::npos);
    }
}

// The effects the game ships: short, audible, and starting and ending without a click.
TEST(Sound, EveryShippedEffectIsShortAudibleAndClickFree) {
    AssetLibrary assets(AssetRoot::Default());
    RegisterAudioAssets(assets);
    for (const char* name :
         {"KeyClick",   "ButtonTap", "NoteLand",    "CashGood",      "CashMedium", "CashBad",
          "Arrest",     "DoorOpen",  "DoorClose",   "CopArrive",     "WinSting",   "LossSting",
          "LetterRise", "PinBuzz",   "FanfareGood", "FanfareMedium", "FanfareBad", "Footsteps",
          "BrushLoop",  "Crack",     "ChipClick"}) {
        SCOPED_TRACE(name);
        const Asset<Sound> sound = assets.Load<Sound>(std::string("sounds/") + name + ".wav");
        ASSERT_TRUE(sound);
        EXPECT_GT(sound->seconds(), 0.02f);
        EXPECT_LT(sound->seconds(), 1.2f);
        float peak = 0;
        for (const float s : sound->samples)
            peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.8f) << "leaves room for several at once";
        // Silence surrounds a one-shot, so a first or last sample far from 0 would be heard as a
        // jump.
        EXPECT_LT(std::abs(sound->samples.front()), 0.05f);
        EXPECT_LT(std::abs(sound->samples.back()), 0.05f);
    }
}

// Loops: their two ends meet without a jump, so going round makes no click; the music stays
// quiet under the effects.
TEST(Sound, LoopsJoinWithoutAClick) {
    AssetLibrary assets(AssetRoot::Default());
    RegisterAudioAssets(assets);
    // Footsteps and BrushLoop are in the list above as well: they must pass both as short effects
    // and as loops.
    for (const char* name : {"Footsteps", "BrushLoop", "BankMusic", "GrinderLoop", "ChipSlide"}) {
        SCOPED_TRACE(name);
        const Asset<Sound> sound = assets.Load<Sound>(std::string("sounds/") + name + ".wav");
        ASSERT_TRUE(sound);
        const auto& s = sound->samples;
        EXPECT_LT(std::abs(s.back() - s.front()), 0.05f);
    }
}

TEST(AudioMixer, ALoopGoesRoundUntilStoppedAndOutlastsOneShotsInTheVoiceLimit) {
    AudioMixer mixer;
    auto ramp = std::make_shared<Sound>();
    // Four frames of 0.1 to 0.4, the same in each channel, so an output value tells which frame
    // was played. Ten frames go round twice and end on the second frame, 0.2.
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < kMixChannels; ++c)
            ramp->samples.push_back(0.1f * static_cast<float>(i + 1));
    const VoiceId loop = mixer.PlayLoop(ramp);
    std::vector<float> out(10 * kMixChannels, 0.0f);
    mixer.Mix(out);
    std::vector<float> left;
    for (std::size_t i = 0; i < out.size(); i += kMixChannels)
        left.push_back(out[i]);
    const std::vector<float> expected{0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f, 0.3f, 0.4f, 0.1f, 0.2f};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_FLOAT_EQ(left[i], expected[i]) << i;
    mixer.Advance(1001);
    EXPECT_TRUE(mixer.IsPlaying(loop));

    // With the loop this makes one voice too many, so the first one-shot is dropped. Once the loop
    // stops too, kMaxVoices - 1 one-shots remain.
    for (std::size_t i = 0; i < AudioMixer::kMaxVoices; ++i)
        mixer.Play(Constant(100, 0.01f));
    EXPECT_TRUE(mixer.IsPlaying(loop)) << "the oldest one-shot made room, not the loop";
    mixer.StopLoops();
    EXPECT_FALSE(mixer.IsPlaying(loop));
    EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices - 1);
}

TEST(AudioMixer, VoicesAddUpAtTheirVolumesClipAndEndByThemselves) {
    AudioMixer mixer;
    const VoiceId a = mixer.Play(Constant(100, 0.5f), 1.0f);
    const VoiceId b = mixer.Play(Constant(50, 0.5f), 0.5f);
    std::vector<float> out(40 * kMixChannels, 0.0f);
    mixer.Mix(out);
    // 0.5 * 1.0 from a plus 0.5 * 0.5 from b.
    EXPECT_FLOAT_EQ(out[0], 0.75f);
    EXPECT_FLOAT_EQ(out.back(), 0.75f);

    std::fill(out.begin(), out.end(), 0.0f);
    mixer.Mix(out);  // frames 40..79: b ends at 50
    // Index 9 is frame 49, the last of b; index 10 is frame 50, where a plays alone at 0.5.
    EXPECT_FLOAT_EQ(out[9 * kMixChannels], 0.75f);
    EXPECT_FLOAT_EQ(out[10 * kMixChannels], 0.5f);
    EXPECT_TRUE(mixer.IsPlaying(a));
    EXPECT_FALSE(mixer.IsPlaying(b));

    const VoiceId loud = mixer.Play(Constant(100, 0.9f), 1.0f);
    std::fill(out.begin(), out.end(), 0.0f);
    // Frames 80 to 99 are the last of a, which still adds its 0.5 at the start of this block and
    // ends within it.
    mixer.Mix(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f) << "0.5 + 0.9 clips";
    mixer.Stop(loud);
    mixer.Advance(1000);
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST(AudioMixer, ANewVoiceBeyondTheLimitReplacesTheOldest) {
    AudioMixer mixer;
    std::vector<VoiceId> ids;
    for (std::size_t i = 0; i <= AudioMixer::kMaxVoices; ++i)
        ids.push_back(mixer.Play(Constant(100, 0.01f)));
    EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
    EXPECT_FALSE(mixer.IsPlaying(ids.front()));
    EXPECT_TRUE(mixer.IsPlaying(ids.back()));
    EXPECT_FALSE(mixer.IsPlaying(mixer.Play(nullptr))) << "no sound: nothing plays";
}

// A paused game is silent, and its sounds go on from where they were when it resumes.
TEST(AudioMixer, PausedVoicesHoldTheirPlaceAndTheMixIsSilent) {
    AudioMixer mixer;
    std::vector<float> ramp(30 * kMixChannels);
    // The value is the frame number over 100, so 0.10 means frame 10.
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float>(i / kMixChannels) / 100.0f;
    auto sound = std::make_shared<Sound>();
    sound->samples = ramp;
    const VoiceId v = mixer.Play(sound);
    std::vector<float> out(10 * kMixChannels, 0.0f);
    mixer.Mix(out);
    mixer.SetPaused(true);
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.Mix(out);
    // The pause holds Advance too; otherwise the 30 frame sound would have ended here.
    mixer.Advance(1000);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_TRUE(mixer.IsPlaying(v));
    mixer.SetPaused(false);
    mixer.Mix(out);
    EXPECT_FLOAT_EQ(out[0], 0.10f) << "frame 10 follows frame 9";
}

class AudioSystem : public fixture::EngineFixture {
protected:
    Audio& audio = engine.EmplaceSystem<Audio>();
};

TEST_F(AudioSystem, WithoutADeviceASoundStillRunsItsLengthInRealTime) {
    // Constant returns a pointer to const, hence the cast for Of. The sound lasts 0.1 s: five
    // frames fall short of that and seven go past it.
    const auto tenth = Asset<Sound>::Of(std::const_pointer_cast<Sound>(Constant(kMixRate / 10, 0)),
                                        "sounds/Tenth.wav");
    engine.time().SetTimeScale(0);  // sounds do not stop with game time
    const VoiceId v = audio.Play(tenth, 0.5f);
    EXPECT_EQ(audio.played(), std::vector<std::string>{"sounds/Tenth.wav"});
    Frames(5);
    EXPECT_TRUE(audio.IsPlaying(v));
    Frames(2);
    EXPECT_FALSE(audio.IsPlaying(v));

    const VoiceId w = audio.Play(tenth);
    const VoiceId hum = audio.PlayLoop(SoundClip{tenth, 0.5f});
    engine.NewScene("Next");
    EXPECT_TRUE(audio.IsPlaying(w)) << "a scene change does not cut an effect off";
    EXPECT_FALSE(audio.IsPlaying(hum)) << "loops stop with their scene";
    // An empty asset starts nothing and leaves no entry in played(), which lists the three real
    // plays, the loop included.
    EXPECT_FALSE(audio.IsPlaying(audio.Play(Asset<Sound>{})));
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"sounds/Tenth.wav", "sounds/Tenth.wav",
                                                        "sounds/Tenth.wav"}));
}

TEST_F(AudioSystem, MutedOrSilencedForTheRunNothingIsHeardButEverythingRuns) {
    const auto tenth = Asset<Sound>::Of(
        std::const_pointer_cast<Sound>(Constant(kMixRate / 10, 0.5f)), "sounds/Tenth.wav");
    const struct {
        bool muted, silenced;
        float master;
    } cases[] = {{false, false, 1}, {true, false, 0}, {false, true, 0}, {true, true, 0}};
    for (const auto& c : cases) {
        // A new Audio per case, since SetMuted(false) does not undo the silence of a run.
        Audio fresh;
        if (c.silenced)
            fresh.SilenceRun();
        fresh.SetMuted(c.muted);
        fresh.SetMuted(c.muted);  // the stored setting applied again leaves a run's silence
        EXPECT_FLOAT_EQ(fresh.mixer().masterVolume(), c.master) << c.muted << c.silenced;
        // Silence works through the master volume alone; the voice starts and is recorded as
        // usual, so code that waits for a sound to end still works.
        const VoiceId v = fresh.Play(tenth);
        EXPECT_TRUE(fresh.IsPlaying(v));
        EXPECT_EQ(fresh.played().size(), 1u);
    }
    (void)audio;
}

// SDL's silent driver runs the device's audio thread as a sound card would.
TEST(SdlAudioOutput, TheDevicePullsTheMixAndVoicesEndOnItsClock) {
    // SDL reads the variable when audio opens, so it is set just for that call and removed again
    // for later tests.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    Log log;
    log.SetStderr(false);
    // Declared before output and so destroyed after it, which keeps the device thread from pulling
    // from a dead mixer.
    AudioMixer mixer;
    std::unique_ptr<AudioOutput> output = OpenSdlAudio(mixer, log);
    unsetenv("SDL_AUDIODRIVER");
    if (!output)
        GTEST_SKIP() << "SDL has no silent audio driver here";
    const VoiceId v = mixer.Play(Constant(kMixRate / 20, 0.2f));  // 50 ms
    // The device runs in its own time, so the test polls, with 3 s as a limit that turns a stuck
    // device into a failure instead of a hang.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (mixer.IsPlaying(v) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(mixer.IsPlaying(v)) << "the device took the sound";
    output.reset();
    const VoiceId after = mixer.Play(Constant(kMixRate / 20, 0.2f));
    // Twice the sound's 50 ms, so a device still pulling would have finished it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(mixer.IsPlaying(after)) << "a closed device pulls nothing";
}

}  // namespace
}  // namespace teller
