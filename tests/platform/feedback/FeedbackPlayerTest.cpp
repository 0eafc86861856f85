/*
 * Checks a component that plays a set of effects together: scale punches, flashes of a material
 * and a light, particles, haptic pulses and sounds. The fixture wires one player by hand, and the
 * tests step frames and compare the targets with their resting values. They cover a full run, a
 * restart half way, a stop, and targets or the player itself destroyed during play. The last test
 * loads a player from a scene file and checks that its references, numbers and haptics arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/audio/Audio.h"
#include "platform/data/TempAssets.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/render/Material.h"
#include "platform/runtime/TweenFixture.h"
#include "platform/scene/GameObject.h"
#include "platform/world/SceneManager.h"

namespace teller {
namespace {

constexpr float kEps = 1e-4f;

// A cash machine whose player punches its screen, flashes the screen and the sun, sparkles,
// pulses and rings.
class Feedback : public fixture::TweenFixture {
protected:
    Feedback() {
        // Called by hand, since no container injects this player. The haptics are handed over
        // before the first Play.
        player.Construct(haptics);
        // The rest is 2 rather than 1 so that the tests can tell a relative punch from an absolute
        // one, and a return to rest from a reset to 1.
        screen.transform().SetLocalScale(Vec3(2));
        auto& renderer = screen.AddComponent<MeshRenderer>();
        renderer.material = Asset<Material>::Of(std::make_shared<Material>());
        light.intensity = 0.6f;
        auto ring = std::make_shared<Sound>();
        // The channels share one sample array, so a second takes the rate times the channel count.
        // The ring is made to outlast the half-second punch.
        ring->samples.assign(kMixRate * kMixChannels, 0.1f);  // one second
        player.particles = {&sparks};
        // The punch is a share of the resting scale: 0.5 on a scale of 2 peaks at no more than 2 *
        // 1.5 = 3, the bound the tests use.
        player.scalePunches = {{&screen, Vec3(0.5f), 0.5f, 3}};
        player.flashes = {{&renderer, &light, Color{0.4f, 0.8f, 0.2f, 1}, 0.3f, 0.5f}};
        player.haptics = {HapticPulse::Success};
        player.sounds = {{Asset<Sound>::Of(ring, "sounds/Ring.wav"), 0.8f}};
        Frames(1);
    }
    Vec3 scale() const { return screen.transform().localScale(); }
    // Green is the strongest channel of the flash colour at 0.8, and rests at 0. It is read from
    // the renderer's unique material, not from the asset it was given.
    float glow() const { return screen.GetComponent<MeshRenderer>()->UniqueMaterial().emission.g; }

    Audio& audio = engine.EmplaceSystem<Audio>();
    Haptics haptics;
    // Members are initialised in the order they are declared, so machine has to stay above the
    // children and the player that are built from it.
    GameObject& machine = Object("Machine");
    GameObject& screen = Object("Screen", &machine);
    ParticleSystem& sparks = Object("Sparks", &machine).AddComponent<ParticleSystem>();
    DirectionalLight& light = Object("Sun").AddComponent<DirectionalLight>();
    FeedbackPlayer& player = machine.AddComponent<FeedbackPlayer>();
};

TEST_F(Feedback, PlayRunsEveryEffectAndEachEndsWhereItStarted) {
    player.Play();
    EXPECT_TRUE(sparks.isPlaying());
    EXPECT_EQ(haptics.played(), std::vector<HapticPulse>{HapticPulse::Success});
    EXPECT_EQ(audio.played(), std::vector<std::string>{"sounds/Ring.wav"});
    // The effects end where they began, so the end values alone would also fit a player that did
    // nothing. The highest value seen over the frames proves that each one moved.
    float biggest = 0, brightest = 0, strongest = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        biggest = std::max(biggest, scale().x);
        brightest = std::max(brightest, glow());
        strongest = std::max(strongest, light.intensity);
    }
    EXPECT_GT(biggest, 2.4f);
    EXPECT_LE(biggest, 3.0f + kEps) << "never past the punch";
    EXPECT_GT(brightest, 0.6f);
    EXPECT_GT(strongest, 0.8f);
    EXPECT_EQ(scale(), Vec3(2));
    EXPECT_NEAR(glow(), 0, kEps);
    EXPECT_NEAR(light.intensity, 0.6f, kEps);
    EXPECT_TRUE(player.isPlaying()) << "the ring lasts a second";
    // The first 40 frames outlast the punch and the flash but not the ring. These 40 carry it past
    // its end, and the player counts as playing until then.
    Frames(40);
    EXPECT_FALSE(player.isPlaying());
}

TEST_F(Feedback, PlayingAgainMidWayRestartsFromTheRestingValues) {
    player.Play();
    Frames(8);
    // Makes sure the second Play really falls inside the first punch. Were 2.2 taken as the new
    // rest, the peak could reach 2.2 * 1.5 = 3.3 and the scale would settle at 2.2, failing the
    // checks below.
    ASSERT_GT(scale().x, 2.2f);
    player.Play();
    EXPECT_EQ(audio.mixer().voiceCount(), 1u) << "the first ring stops for the second";
    float biggest = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        biggest = std::max(biggest, scale().x);
    }
    EXPECT_LE(biggest, 3.0f + kEps) << "a second punch does not grow from the first one's peak";
    EXPECT_EQ(scale(), Vec3(2));
    EXPECT_NEAR(glow(), 0, kEps);
    EXPECT_NEAR(light.intensity, 0.6f, kEps);
}

TEST_F(Feedback, StopLeavesEveryEffectWhereItStands) {
    player.Play();
    Frames(8);
    player.Stop();
    const Vec3 stood = scale();
    const float glowStood = glow(), lightStood = light.intensity;
    // Guards the test itself: had the effects already been back at rest, standing still would
    // prove nothing. The comparisons after it are exact because no tween may write to the targets
    // again.
    ASSERT_NE(stood, Vec3(2));
    Frames(60);
    EXPECT_EQ(scale(), stood);
    EXPECT_EQ(glow(), glowStood);
    EXPECT_EQ(light.intensity, lightStood);
    EXPECT_FALSE(sparks.isPlaying());
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
    EXPECT_FALSE(player.isPlaying());

    // The next play punches from the resting scale, and ends back on it.
    player.Play();
    Frames(60);
    EXPECT_EQ(scale(), Vec3(2));
    EXPECT_NEAR(light.intensity, 0.6f, kEps);
}

TEST_F(Feedback, AScaleSetByAnotherBetweenPlaysIsTheNewRest) {
    player.Play();
    Frames(60);
    // The player must take its rest afresh here. A remembered 2 would undo a change made by other
    // code, whereas a scale left behind by its own Stop is not taken as the rest.
    screen.transform().SetLocalScale(Vec3(1));
    player.Play();
    Frames(60);
    EXPECT_EQ(scale(), Vec3(1));
}

TEST_F(Feedback, TargetsDestroyedMidWayArePassedOver) {
    player.Play();
    Frames(5);
    // The screen is the target of the punch and also holds the flashed renderer, so one Destroy
    // leaves two effects without an object while the light of that same flash lives on.
    scene.Destroy(screen);
    scene.Destroy(sparks.gameObject());
    Frames(60);
    EXPECT_NEAR(light.intensity, 0.6f, kEps) << "the light's flash goes on to its end";
    player.Play();
    Frames(60);
    // One pulse for each Play: the missing targets did not keep the second one from reaching the
    // haptics.
    EXPECT_EQ(haptics.played().size(), 2u);
    EXPECT_NEAR(light.intensity, 0.6f, kEps);
}

TEST_F(Feedback, DestroyingThePlayerStopsItsEffects) {
    GameObject& sign = Object("Sign");
    GameObject& bell = Object("Bell");
    auto& other = bell.AddComponent<FeedbackPlayer>();
    // The punched sign is a separate object from the bell that holds the player, so it survives
    // the bell and can show whether the punch went on without its owner.
    other.scalePunches = {{&sign, Vec3(0.5f), 0.5f, 3}};
    other.sounds = player.sounds;
    Frames(1);
    other.Play();
    Frames(5);
    scene.Destroy(bell);
    Frames(1);
    const Vec3 stood = sign.transform().localScale();
    ASSERT_NE(stood, Vec3(1));
    Frames(60);
    EXPECT_EQ(sign.transform().localScale(), stood);
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

TEST(FeedbackPlayerData, IsAuthoredInASceneFile) {
    datatest::TempAssets files;
    std::filesystem::create_directories(files.root().dir / "sounds");
    // The scene is loaded from the temporary root, so the real clip has to be copied there for the
    // "clip" path to lead to a file.
    std::filesystem::copy_file(AssetRoot::Default().File("sounds/CashGood.wav"),
                               files.root().dir / "sounds/CashGood.wav");
    files.Write("scenes/Bank.scene.json", R"({
      "objects": [
        { "name": "Sun", "components": [{ "type": "DirectionalLight" }] },
        { "name": "ATM", "components": [{ "type": "FeedbackPlayer", "fields": {
            "particles": ["ATM/Sparkles"],
            "scalePunches": [{ "target": "ATM/Screen", "punch": [0.1, 0.2, 0.1], "duration": 0.4,
                               "swings": 3 }],
            "flashes": [{ "renderer": "ATM/Screen", "light": "Sun", "color": "#3FE07A",
                          "intensity": 0.4, "duration": 0.5 }],
            "haptics": ["Success", "Light"],
            "sounds": [{ "clip": "sounds/CashGood.wav", "volume": 0.9 }] } }],
          "children": [
            { "name": "Screen", "components": [{ "type": "MeshRenderer" }] },
            { "name": "Sparkles", "components": [{ "type": "ParticleSystem" }] } ] } ] })");
    Engine engine;
    auto& scenes = engine.EmplaceSystem<SceneManager>(engine, files.root());
    RegisterAudioAssets(scenes.assets());
    Haptics haptics;
    // Bound before the scene loads, so the container is able to supply it when the player is
    // injected.
    scenes.projectContainer().BindInstance(haptics);
    Scene& scene = scenes.LoadScene("Bank");
    auto& player = *scene.FindObject("ATM")->GetComponent<FeedbackPlayer>();
    ASSERT_EQ(player.particles.size(), 1u);
    EXPECT_EQ(player.particles[0].Get(),
              scene.FindObject("ATM/Sparkles")->GetComponent<ParticleSystem>());
    ASSERT_EQ(player.scalePunches.size(), 1u);
    EXPECT_EQ(player.scalePunches[0].target.Get(), scene.FindObject("ATM/Screen"));
    EXPECT_EQ(player.scalePunches[0].punch, Vec3(0.1f, 0.2f, 0.1f));
    EXPECT_EQ(player.scalePunches[0].swings, 3);
    ASSERT_EQ(player.flashes.size(), 1u);
    // The same path, "ATM/Screen", gave the punch a GameObject and gives the flash a MeshRenderer:
    // the type of the field decides what the path leads to.
    EXPECT_EQ(player.flashes[0].renderer.Get(),
              scene.FindObject("ATM/Screen")->GetComponent<MeshRenderer>());
    EXPECT_EQ(player.flashes[0].light.Get(),
              scene.FindObject("Sun")->GetComponent<DirectionalLight>());
    EXPECT_EQ(player.haptics, (std::vector<HapticPulse>{HapticPulse::Success, HapticPulse::Light}));
    ASSERT_EQ(player.sounds.size(), 1u);
    ASSERT_TRUE(player.sounds[0].clip);
    EXPECT_GT(player.sounds[0].clip->seconds(), 0.5f);
    EXPECT_FLOAT_EQ(player.sounds[0].volume, 0.9f);
    // Its pulses go to the haptics its scene's containers hold.
    player.Play();
    EXPECT_EQ(haptics.played(), player.haptics);
}

}  // namespace
}  // namespace teller
