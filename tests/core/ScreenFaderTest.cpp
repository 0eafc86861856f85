/*
 * Drives a ScreenFader frame by frame and checks when its two flags, the image's alpha and the
 * object's active state change. The fixture supplies the tween system and a transparent, inactive
 * image, and time moves only through f.Frames. With a fade of 0.5 s, about 30 frames, the tests
 * look once in the middle and once safely past the end.
 */
#include <gtest/gtest.h>

#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "core/ScreenFader.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {
namespace {

// A fader of 0.5 s over a full-screen image, revealed to start with.
class Fader : public ::testing::Test {
protected:
    // The fader object is also the one that holds the image, so switching it off hides the
    // picture.
    Fader() {
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        GameObject& o = f.engine.activeScene()->CreateObject("Fader");
        image = &o.AddComponent<Image>();
        image->color.a = 0;
        fader = &o.AddComponent<ScreenFader>();
        fixture::SetRef(*fader, "imageToFade", &o);
        fixture::SetField(*fader, "fadeDuration", 0.5f);
        o.SetActive(false);
    }
    bool active() const { return fader->gameObject().activeSelf(); }

    fixture::GameFixture f;
    Image* image = nullptr;
    ScreenFader* fader = nullptr;
};

TEST_F(Fader, FlagsFollowTheFadesAndOnlyAFinishedFadeRaisesOne) {
    EXPECT_FALSE(fader->isFullyFadedIn);
    EXPECT_FALSE(fader->isFullyFadedOut) << "neither state before the first fade";
    fader->FadeIn();
    EXPECT_TRUE(active()) << "activated before the tween";
    // 15 frames are about half the fade, so alpha must lie strictly between its ends; 20 more pass
    // the end.
    f.Frames(15);
    EXPECT_FALSE(fader->isFullyFadedIn);
    EXPECT_GT(image->color.a, 0);
    EXPECT_LT(image->color.a, 1);
    f.Frames(20);
    EXPECT_TRUE(fader->isFullyFadedIn);
    EXPECT_FALSE(fader->isFullyFadedOut);
    EXPECT_FLOAT_EQ(image->color.a, 1);

    fader->FadeOut();
    EXPECT_FALSE(fader->isFullyFadedIn) << "cleared as the fade-out begins";
    f.Frames(15);
    EXPECT_FALSE(fader->isFullyFadedOut);
    EXPECT_TRUE(active());
    f.Frames(20);
    EXPECT_TRUE(fader->isFullyFadedOut);
    EXPECT_FALSE(active()) << "a revealed fader is switched off";
    EXPECT_FLOAT_EQ(image->color.a, 0);

    fader->FadeIn();
    EXPECT_TRUE(active()) << "the next fade-in switches it on again";
    EXPECT_FALSE(fader->isFullyFadedOut);
}

// Anything that waits for a covered view may look at the flag in the middle of a repeated fade-in,
// so it must not drop for even one frame.
TEST_F(Fader, FadingInWhileCoveredKeepsTheFlag) {
    fader->FadeIn();
    f.Frames(35);
    ASSERT_TRUE(fader->isFullyFadedIn);
    fader->FadeIn();
    for (int i = 0; i < 35; ++i) {
        f.Frames(1);
        EXPECT_TRUE(fader->isFullyFadedIn) << "frame " << i;
    }
}

TEST_F(Fader, FadingOutATransparentImageStillTakesTheWholeDuration) {
    // The image is already at alpha 0, so only the time can hold the flag back.
    fader->gameObject().SetActive(true);
    fader->FadeOut();
    f.Frames(25);  // 0.42 s
    EXPECT_FALSE(fader->isFullyFadedOut);
    EXPECT_TRUE(active());
    f.Frames(10);
    EXPECT_TRUE(fader->isFullyFadedOut);
    EXPECT_FALSE(active());
}

TEST_F(Fader, AwaitableFormsEndWithTheirFlags) {
    bool covered = false, revealed = false;
    // The pointers are passed as parameters because a coroutine keeps copies of these in its own
    // frame. The two bools live in the test body and outlast the task.
    auto run = [](ScreenFader* fd, bool* c, bool* r) -> Task<> {
        co_await fd->FadeInAsync();
        *c = fd->isFullyFadedIn;
        co_await fd->FadeOutAsync();
        *r = fd->isFullyFadedOut && !fd->gameObject().activeSelf();
    };
    run(fader, &covered, &revealed).Forget();
    // The fade-in ends near frame 30 and the fade-out starts right after it, so at frame 35 only
    // the first flag can have been noted.
    f.Frames(35);
    EXPECT_TRUE(covered);
    EXPECT_FALSE(revealed);
    f.Frames(35);
    EXPECT_TRUE(revealed);
}

}  // namespace
}  // namespace teller
