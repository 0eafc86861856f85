#include <gtest/gtest.h>

#include "core/GameRun.h"
#include "idcheck/IDCheckWorld.h"
#include "platform/anim/AnimationFiles.h"

namespace teller::idchecktest {
namespace {

// The game's own client animation data on a test client: every call the stages wait for comes,
// whatever the client was doing before, and within a time that keeps the game's pace. A
// callback placed after a clip's exit, or a state that cannot be reached from where the client
// stands, would leave the stage waiting for ever.
class ClientAnimationData : public ::testing::Test, public IDCheckWorld {
protected:
    ClientBehaviour& ClientWithGameAnimations() {
        ClientBehaviour& client = SpawnClient(0);
        client.gameObject().GetComponent<Animator>()->SetController(Asset<AnimatorController>::Of(
            LoadAnimatorController(GameAssets(), "animation/client.animator.json")));
        return client;
    }
};

TEST_F(ClientAnimationData, ShowsTheIDSoonAfterReachingTheCounter) {
    ClientBehaviour& client = ClientWithGameAnimations();
    EXPECT_TRUE(RunUntil([&] { return client.ShowedID; }, 60)) << "no ID within 1 s";
}

TEST_F(ClientAnimationData, EveryAwaitedReactionCallsBackFromTheCounterPose) {
    const struct {
        const char* what;
        void (ClientBehaviour::*act)();
        bool ClientBehaviour::*flag;
        float withinSeconds;
    } cases[] = {
        {"look around", &ClientBehaviour::LookAround, &ClientBehaviour::LookedAround, 0.8f},
        {"busted", &ClientBehaviour::GetBusted, &ClientBehaviour::IsBusted, 1.0f},
        {"happy", &ClientBehaviour::BeHappy, &ClientBehaviour::ClientReacted, 1.6f},
        {"okay", &ClientBehaviour::BeOkay, &ClientBehaviour::ClientReacted, 1.6f},
        {"unpleased", &ClientBehaviour::BeUnpleased, &ClientBehaviour::ClientReacted, 1.6f},
    };
    for (const auto& c : cases) {
        ClientBehaviour& client = ClientWithGameAnimations();
        ASSERT_TRUE(RunUntil([&] { return client.ShowedID; }, 120)) << c.what;
        Frames(30);  // holding the ID up
        (client.*c.act)();
        EXPECT_TRUE(
            RunUntil([&] { return client.*c.flag; }, static_cast<int>(c.withinSeconds * 60)))
            << c.what << " did not call back within " << c.withinSeconds << " s";
        scene->Destroy(client.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace teller::idchecktest
