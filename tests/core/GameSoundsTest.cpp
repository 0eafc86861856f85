/*
 * Checks when the button and footstep sound components start and stop sounds. Each test builds a
 * few objects in the fixture's scene, gives the component a made-up clip, and runs frames by hand.
 * What was heard is read from the audio system: the list of sounds played shows starts, and the
 * mixer's voice count shows what is still sounding.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/ButtonSounds.h"
#include "core/FootstepSounds.h"
#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "platform/audio/Audio.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiSystem.h"

namespace teller {
namespace {

// Sets a component's SoundClip field to a second-long sound named `name`.
void SetClip(Component& c, std::string_view field, const std::string& name) {
    auto sound = std::make_shared<Sound>();
    // One second of samples for all channels, at a constant level, so no sound file is needed.
    sound->samples.assign(static_cast<std::size_t>(kMixRate * kMixChannels), 0.1f);
    *static_cast<SoundClip*>(std::get<StructField>(fixture::FindField(c, field).value).value) =
        SoundClip{Asset<Sound>::Of(sound, "sounds/" + name + ".wav"), 0.5f};
}

// `f` is declared first because `audio` and `scene` are both initialised from its engine, and
// members are initialised in order of declaration.
class GameSounds : public ::testing::Test {
protected:
    GameSounds() : audio(f.engine.EmplaceSystem<Audio>()) { f.engine.EmplaceSystem<UiSystem>(); }

    fixture::GameFixture f;
    Audio& audio;
    Scene& scene = *f.engine.activeScene();
};

TEST_F(GameSounds, EveryButtonTapIsHeardButTheKeyboardsOwnKeys) {
    GameObject& keyboard = scene.CreateObject("Keyboard");
    // The key sits two levels below the keyboard, under a row, so a check of the direct parent
    // alone would not pass.
    Button& key =
        scene.CreateObject("Key", &scene.CreateObject("Row", &keyboard)).AddComponent<Button>();
    Button& start = scene.CreateObject("Start").AddComponent<Button>();
    ButtonSounds& sounds = scene.CreateObject("Sounds").AddComponent<ButtonSounds>();
    SetClip(sounds, "tap", "Tap");
    fixture::SetRefList(sounds, "quietUnder", {&keyboard});
    // A frame runs before the first click, once the clip and the quiet list are set.
    f.Frames(1);
    key.Click();
    EXPECT_TRUE(audio.played().empty()) << "a key under the keyboard makes its own sound";
    start.Click();
    start.Click();
    EXPECT_EQ(audio.played(), (std::vector<std::string>{"sounds/Tap.wav", "sounds/Tap.wav"}));
    start.interactable = false;
    start.Click();
    EXPECT_EQ(audio.played().size(), 2u) << "a button that does nothing is not heard";
}

TEST_F(GameSounds, StepsLoopWhileTheCharacterMovesAndStopWhenItStands) {
    GameObject& walker = scene.CreateObject("Client");
    FootstepSounds& steps = walker.AddComponent<FootstepSounds>();
    SetClip(steps, "steps", "Steps");
    fixture::SetField<float>(steps, "minSpeed", 0.3f);
    // Frames without movement come first: a character that merely exists must not be stepping.
    f.Frames(2);
    EXPECT_FALSE(steps.isStepping());
    // Each frame lasts 1/60 s, so 0.02 m per frame is 1.2 m/s, above the 0.3 minimum. The clip
    // lasts one second, so a single played entry after two shows that it loops and is not
    // restarted.
    for (int frame = 0; frame < 120; ++frame) {  // 2 s at a walk of 1.2 m/s: longer than the loop
        walker.transform().SetPosition(walker.transform().position() + Vec3(0.02f, 0, 0));
        f.Frames(1);
        ASSERT_TRUE(steps.isStepping()) << frame;
    }
    EXPECT_EQ(audio.played(), std::vector<std::string>{"sounds/Steps.wav"}) << "one loop, kept";
    EXPECT_EQ(audio.mixer().voiceCount(), 1u);
    f.Frames(1);  // standing
    EXPECT_FALSE(steps.isStepping());
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
    // Lifted straight up is no step; walking again starts the loop again, and leaving stops it.
    walker.transform().SetPosition(walker.transform().position() + Vec3(0, 1, 0));
    // One metre in one frame is far above the minimum speed, so only the upward direction keeps
    // this from counting as a step.
    f.Frames(1);
    EXPECT_FALSE(steps.isStepping());
    walker.transform().SetPosition(walker.transform().position() + Vec3(0, 0, 0.02f));
    f.Frames(1);
    EXPECT_TRUE(steps.isStepping());
    // No frame runs between this and the check, so the loop has to stop at deactivation itself.
    walker.SetActive(false);
    EXPECT_EQ(audio.mixer().voiceCount(), 0u);
}

}  // namespace
}  // namespace teller
