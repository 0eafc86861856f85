/*
 * Checks delayed calls to a component's method by counting rings while frames of 1/60 s pass. The
 * delay runs on game time, so freezing the time scale holds it.
 */
#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"
#include "platform/runtime/Invoke.h"

namespace teller {
namespace {

struct Bell : Component {
    TELLER_COMPONENT(Bell)
    int rings = 0;
    void Ring() { ++rings; }
    void RingLater(float seconds) { Invoke(*this, &Bell::Ring, seconds); }
};

class Invoking : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1 / 60.0f);
    }
    Engine engine;
    // Members are initialised in the order declared, so the engine must come before the scene and
    // the scene before the bell.
    Scene& scene = engine.NewScene("Invoke");
    Bell& bell = scene.CreateObject("Bell").AddComponent<Bell>();
};

TEST_F(Invoking, CallsAfterTheDelayOfGameTimeOncePerAsk) {
    bell.RingLater(0.5f);
    bell.RingLater(0.5f);
    // Half a second is 30 frames, so nothing rings after 29. Both requests ring in the next one,
    // and neither repeats.
    Frames(29);
    EXPECT_EQ(bell.rings, 0);
    Frames(1);
    EXPECT_EQ(bell.rings, 2);
    Frames(60);
    EXPECT_EQ(bell.rings, 2);
}

TEST_F(Invoking, FrozenTimeHoldsTheCallAndNoDelayCallsNextFrame) {
    engine.time().SetTimeScale(0);
    bell.RingLater(0.1f);
    Frames(100);
    EXPECT_EQ(bell.rings, 0);
    engine.time().SetTimeScale(1);
    Frames(6);
    EXPECT_EQ(bell.rings, 1);
    bell.RingLater(0);
    EXPECT_EQ(bell.rings, 1) << "never within the call";
    Frames(1);
    EXPECT_EQ(bell.rings, 2);
}

TEST_F(Invoking, ADestroyedComponentIsNotCalled) {
    bell.RingLater(0.1f);
    // Taken while the bell exists. Once it is destroyed the plain reference must not be used, so
    // only this handle is asked.
    const Ref<Bell> ref(&bell);
    scene.Destroy(bell.gameObject());
    Frames(20);
    EXPECT_FALSE(ref);
}

}  // namespace
}  // namespace teller
