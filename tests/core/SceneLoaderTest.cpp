/*
 * Runs the boot screen against small asset trees on disk and watches it frame by frame: the fader
 * uncovers the screen, the bar follows the load, the fader covers again and the scene switches.
 * Start() builds the boot scene in code, and each test then steps it with Frame(). Game time moves
 * in fixed steps while loading needs real time, so Frame() supplies both. Objects of the boot
 * scene are held through Ref, since they vanish at the switch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "TestPaths.h"
#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "core/SceneLoader.h"
#include "core/ScreenFader.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/world/SceneManager.h"

namespace teller {
namespace {

// A boot scene built as the boot scene file would be: a covering fader, a progress bar and the
// loader, with "Game" taken from a small asset tree.
class Boot : public ::testing::Test {
protected:
    void Start(const char* tree) {
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        scenes = &f.engine.EmplaceSystem<SceneManager>(
            f.engine, AssetRoot::At(std::filesystem::path(TELLER_TEST_DATA) / "boot" / tree));
        Scene& boot = f.engine.NewScene("Boot");
        GameObject& faderObject = boot.CreateObject("Fader");
        faderObject.AddComponent<Image>().color.a = 1;
        fader = Ref<ScreenFader>(&faderObject.AddComponent<ScreenFader>());
        fixture::SetRef(*fader, "imageToFade", &faderObject);
        fixture::SetField(*fader, "fadeDuration", 0.2f);
        GameObject& barObject = boot.CreateObject("Bar");
        bar = Ref<Image>(&barObject.AddComponent<Image>());
        // Marks the bar as not yet written, so the first progress value can be told from the
        // initial state.
        bar->fillAmount = kUntouched;
        GameObject& loaderObject = boot.CreateObject("Loader");
        SceneLoader& loader = loaderObject.AddComponent<SceneLoader>();
        fixture::SetRef(loader, "progressBar", &barObject);
        fixture::SetRef(loader, "fader", &faderObject);
    }
    // The short sleep gives the load real time to move on; game frames alone could run out before
    // it finishes.
    void Frame() {
        f.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    static constexpr float kUntouched = 0.123f;
    fixture::GameFixture f;
    SceneManager* scenes = nullptr;
    Ref<ScreenFader> fader;
    Ref<Image> bar;
};

TEST_F(Boot, RevealsFillsCoversAndOnlyThenSwitchesToTheGame) {
    Start("good");
    const Ref<Image> cover(fader->gameObject().GetComponent<Image>());
    int revealedAt = -1, fullAt = -1, switchedAt = -1;
    float alphaBeforeSwitch = 0;
    // The bound makes a load that never ends fail the test and not hang it.
    for (int frame = 0; frame < 3000; ++frame) {
        // Read before the frame, because the cover is destroyed in the frame that switches scenes;
        // this keeps its last visible alpha.
        if (cover)
            alphaBeforeSwitch = cover->color.a;
        Frame();
        // Must come before the checks below, which use the cover and the bar of the boot scene.
        if (scenes->activeSceneName() != "Boot") {
            switchedAt = frame;
            break;
        }
        if (revealedAt < 0 && cover->color.a == 0)
            revealedAt = frame;
        if (fullAt < 0 && bar->fillAmount == 1)
            fullAt = frame;
        EXPECT_TRUE(bar->fillAmount == kUntouched || bar->fillAmount < 0.9f || bar->fillAmount == 1)
            << bar->fillAmount << ": the bar shows the progress, then full";
    }
    ASSERT_GE(switchedAt, 0);
    EXPECT_EQ(scenes->activeSceneName(), "Game");
    EXPECT_NE(f.engine.activeScene()->FindObject("Counter"), nullptr);
    // 0.2 s is 12 frames at 60 a second; frames are numbered from 0 here, and the bounds of 10 and
    // 11 leave a little room for where a fade starts.
    EXPECT_GE(revealedAt, 10) << "the boot screen is revealed over 0.2 s first";
    EXPECT_GE(fullAt, revealedAt);
    EXPECT_GE(switchedAt - fullAt, 11) << "the switch waits for the 0.2 s cover";
    EXPECT_GT(alphaBeforeSwitch, 0.8f);
    EXPECT_FALSE(fader) << "the boot scene went with its fader";
}

TEST_F(Boot, ALoadAlreadyAtNineTenthsFillsTheBarAtOnce) {
    Start("good");
    f.engine.time().SetTimeScale(0);  // the reveal stands still while the load prepares
    Frame();
    // Real time passes while the fader stands still, so the load is ready before the reveal ends
    // and the bar must go from untouched straight to full.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    f.engine.time().SetTimeScale(1);
    for (int i = 0; i < 3000 && scenes->activeSceneName() == "Boot"; ++i) {
        EXPECT_TRUE(bar->fillAmount == kUntouched || bar->fillAmount == 1) << bar->fillAmount;
        Frame();
    }
    EXPECT_EQ(scenes->activeSceneName(), "Game");
}

TEST_F(Boot, AFailingLoadKeepsTheBootSceneAndLogsTheError) {
    Start("broken");
    // Runs all 300 frames without an early exit, so a late switch to another scene would be
    // noticed as well.
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(scenes->activeSceneName(), "Boot");
    EXPECT_TRUE(fader) << "the boot screen stays";
    EXPECT_TRUE(f.logSink->Contains("NoSuchComponent"))
        << ::testing::PrintToString(f.logSink->Lines());
    // The log must show both the cause and the fact that the failed task was left unobserved.
    EXPECT_TRUE(f.logSink->Contains("Unobserved task error"))
        << ::testing::PrintToString(f.logSink->Lines());
}

}  // namespace
}  // namespace teller
