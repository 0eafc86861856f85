/*
 * Checks when a cop counts as arrived and what follows: the capture aims and has the client
 * busted, the scold waits for a callback, and the turn ends facing the player. The fixture puts
 * the counter and the client at x = 2, z = 1 and hands the cop a stage that holds the client. Cops
 * with speed 0 are placed by hand while one task keeps running, so arrival is tested point by
 * point.
 */
#include <gtest/gtest.h>

#include "idcheck/CopBehaviour.h"
#include "idcheck/IDCheckStage.h"
#include "idcheck/IDCheckWorld.h"

namespace teller::idchecktest {
namespace {

class Cop : public ::testing::Test, public IDCheckWorld {
protected:
    Cop() {
        counter->transform().SetPosition({2, 0, 1});
        fixture::SetRef(*data, "CopTargetPoint", &Anchor("CopTarget", {3.2f, 0, 1}));
        client = &SpawnClient(0.5f, {2, 0, 1});
        // The stage is only the client's holder here; it is never started.
        GameObject& stageObject = scene->Insert(std::make_unique<GameObject>("IDCheckStage"));
        stage = &stageObject.AddComponent<IDCheckStage>();
        stage->Client = Ref<ClientBehaviour>(client);
        Frames(2);
    }

    // A cop whose agent walks at `speed`; with 0 it stands where the test puts it.
    CopBehaviour& MakeCop(Vec3 at, float speed) {
        // The cop is built outside the scene and gets its stage and data through Construct before
        // it is inserted and awakened, so they are there when it awakens.
        auto root = std::make_unique<GameObject>("Cop");
        root->transform().SetPosition(at);
        root->AddComponent<NavMeshAgent>().SetSpeed(speed);
        root->AddComponent<Animator>();
        CopBehaviour& cop = root->AddComponent<CopBehaviour>();
        cop.Construct(*stage, *data);
        scene->Awaken(scene->Insert(std::move(root)));
        return cop;
    }
    Animator& AnimatorOf(Component& c) { return *c.gameObject().GetComponent<Animator>(); }

    ClientBehaviour* client = nullptr;
    IDCheckStage* stage = nullptr;
};

// Steps run in order against the same task, so the arriving one must come last: after it the task
// has moved on.
struct StandCase {
    Vec3 at;
    bool arrived;  // after standing there
};

TEST_F(Cop, TheCaptureArrivesOnlyOnTheTargetsExactXAndZ) {
    // Standing 0.01 short of x = 3.2 is no arrival, nor is the right x with z = 1.3.
    const StandCase steps[] = {
        {{3, 0, 1}, false},       {{3.4f, 0, 1}, false}, {{3.19f, 0, 1}, false},
        {{3.2f, 0, 1.3f}, false}, {{3.2f, 0, 1}, true},
    };
    CopBehaviour& cop = MakeCop({-3, 0, -3}, 0);
    Task<> capture = cop.CaptureCriminalAsync();
    for (const StandCase& s : steps) {
        cop.transform().SetPosition(s.at);
        Frames(2);
        EXPECT_EQ(capture.IsDone(), s.arrived) << s.at.x << "," << s.at.z;
    }
    EXPECT_TRUE(AnimatorOf(cop).GetTrigger("Aim"));
    EXPECT_FALSE(AnimatorOf(cop).GetBool("IsWalking"));
    EXPECT_TRUE(AnimatorOf(*client).GetTrigger("Busted"));
}

TEST_F(Cop, AWalkingCopReachesTheCaptureTargetExactly) {
    CopBehaviour& cop = MakeCop({-3, 0, -3}, 3.5f);
    Task<> capture = cop.CaptureCriminalAsync();
    Frames(5);
    EXPECT_TRUE(AnimatorOf(cop).GetBool("IsWalking"));
    ASSERT_TRUE(RunUntil([&] { return capture.IsDone(); }, 60 * 10));
    // The comparison is exact because the capture waits for exact coordinates; an agent that
    // stopped slightly off would leave it waiting.
    EXPECT_EQ(cop.transform().position().x, 3.2f);
    EXPECT_EQ(cop.transform().position().z, 1.0f);
    EXPECT_TRUE(AnimatorOf(*client).GetTrigger("Busted"));
}

TEST_F(Cop, TheScoldArrivesOnTheRoundedCounterAndEndsOnlyWithTheScoldCallback) {
    // The counter is at x = 2, z = 1. An x of 2.6 rounds to 3 and 1.4 to 1, and a z of 1.6 rounds
    // to 2, so these miss. In the last step 2.5 must round to the even 2 and 0.6 to 1, so it
    // arrives.
    const StandCase steps[] = {
        {{2.6f, 0, 1}, false},
        {{2, 0, 1.6f}, false},
        {{1.4f, 0, 1}, false},
        {{2.5f, 0, 0.6f}, true},
    };
    CopBehaviour& cop = MakeCop({-3, 0, -3}, 0);
    Task<> scold = cop.ScoldPlayerAsync();
    for (const StandCase& s : steps) {
        cop.transform().SetPosition(s.at);
        Frames(2);
        EXPECT_EQ(AnimatorOf(cop).GetTrigger("Scold"), s.arrived) << s.at.x << "," << s.at.z;
    }
    EXPECT_FALSE(AnimatorOf(cop).GetBool("IsWalking"));
    Frames(60 * 20);
    EXPECT_FALSE(scold.IsDone()) << "standing at the counter is not the end of the scold";
    // The callback is called by hand, and the frame after it lets the waiting task resume and end.
    cop.OnPlayerScolded();
    Frames(1);
    EXPECT_TRUE(scold.IsDone());
}

TEST_F(Cop, TurnsToThePlayerUntilItsRoundedHeadingIs180) {
    const struct {
        float startHeading;
        bool atOnce;
    } cases[] = {{180, true}, {180.4f, true}, {179.6f, true}, {90, false}, {300, false}};
    // Within half a degree of 180 the task is done before a frame runs; 90 and 300 need turning.
    for (const auto& c : cases) {
        CopBehaviour& cop = MakeCop({-3, 0, -3}, 0);
        cop.transform().SetEulerAngles({0, c.startHeading, 0});
        Task<> turn = cop.LookAtPlayer();
        EXPECT_EQ(turn.IsDone(), c.atOnce) << "from " << c.startHeading;
        ASSERT_TRUE(RunUntil([&] { return turn.IsDone(); }, 60 * 10)) << "from " << c.startHeading;
        EXPECT_EQ(math::Round(math::Heading(cop.transform().rotation())), 180)
            << "from " << c.startHeading;
        scene->Destroy(cop.gameObject());
        Frames(1);
    }
}

}  // namespace
}  // namespace teller::idchecktest
