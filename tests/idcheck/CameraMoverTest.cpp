/*
 * Checks the moves that bring one camera object to six fixed views: where a move ends, how long it
 * takes, when it reads its target and which easing drives it. The fixture uses a table of field
 * names to fill a CameraMover and places one anchor per view, and StartMove picks the coroutine by
 * name. The tests hold the move's task, step the engine frame by frame, then compare the camera
 * with the anchor and count the raised flags.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/CameraMover.h"
#include "idcheck/IDCheckWorld.h"
#include "platform/runtime/Ease.h"

namespace teller::idchecktest {
namespace {

// The mover's fields are named as text, which the compiler can't check, while the flag is a
// pointer to member, which it does check.
struct View {
    const char* name;  // the part the fields share: "Room" gives toRoomTime, lookAtRoomTransform
    const char* timeField;
    const char* curveField;
    const char* transformField;
    bool CameraMover::*flag;
};

// The order counts: the fixture derives poses from the index and tests pick views by number, such
// as 2 for Client and 5 for ClientAtEnd. A new row also needs the array sizes here and in the
// fixture raised and a branch in StartMove, where a name without one falls through to the last
// move.
const std::array<View, 6> kViews = {{
    {"Room", "toRoomTime", "toRoomCurve", "lookAtRoomTransform", &CameraMover::lookingAtRoom},
    {"Table", "toTableTime", "toTableCurve", "lookAtTableTransform", &CameraMover::lookingAtTable},
    {"Client", "toClientTime", "toClientCurve", "lookAtClientTransform",
     &CameraMover::lookingAtClient},
    {"ATM", "toATMTime", "toATMCurve", "lookAtATMTransform", &CameraMover::lookingAtATM},
    {"CloseATM", "closeToATMTime", "closeToATMCurve", "lookCloseAtATMTransform",
     &CameraMover::lookingCloseAtATM},
    {"ClientAtEnd", "toClientAtEndTime", "toClientAtEndCurve", "lookAtClientAtEndTransform",
     &CameraMover::lookingAtClientAtEnd},
}};

class Camera : public ::testing::Test, public IDCheckWorld {
protected:
    // Every view half a second away, on a linear curve; view i stands at x = 10 (i + 1),
    // turned to i * 20 + 10 degrees.
    Camera() {
        cam = &scene->CreateObject("VirtualCamera");
        mover = &scene->CreateObject("CameraMover").AddComponent<CameraMover>();
        fixture::SetRef(*mover, "cam", cam);
        for (std::size_t i = 0; i < kViews.size(); ++i) {
            const View& v = kViews[i];
            // For i = 2 the anchor stands at x = 30 with heading 50. No two views share a position
            // or a heading, so a camera on the wrong view can't pass.
            views[i] =
                &Anchor(std::string("View") + v.name, {10.0f * (i + 1), 2, 0}, 20.0f * i + 10);
            fixture::SetRef(*mover, v.transformField, views[i]);
            fixture::SetField<float>(*mover, v.timeField, 0.5f);
            fixture::SetField<AnimationCurve>(*mover, v.curveField,
                                              AnimationCurve::Linear(0, 0, 1, 1));
        }
    }

    // Calls the view's move directly: g++ 12 corrupts the caller's frame when a coroutine is
    // called through a pointer to member function.
    Task<> StartMove(const View& v) {
        const std::string name = v.name;
        if (name == "Room")
            return mover->LookAtRoomAsync();
        if (name == "Table")
            return mover->LookAtTableAsync();
        if (name == "Client")
            return mover->LookAtClientAsync();
        if (name == "ATM")
            return mover->LookAtATMAsync();
        if (name == "CloseATM")
            return mover->LookCloseAtATMAsync();
        return mover->LookAtClientAtEndAsync();
    }

    int FlagsUp() const {
        int up = 0;
        for (const View& v : kViews)
            up += mover->*v.flag ? 1 : 0;
        return up;
    }

    // Runs the move to completion; the frames it took.
    int Move(const View& v) {
        Task<> move = StartMove(v);
        int frames = 0;
        // The cap of 600 frames makes a move that hangs return a count the caller's limits reject,
        // instead of blocking the run.
        while (!move.IsDone() && frames < 600) {
            f.engine.Frame(kDt);
            ++frames;
        }
        return frames;
    }

    GameObject* cam = nullptr;
    CameraMover* mover = nullptr;
    std::array<GameObject*, 6> views{};
};

TEST_F(Camera, LooksAtTheRoomBeforeAnyMove) {
    EXPECT_TRUE(mover->lookingAtRoom);
    EXPECT_EQ(FlagsUp(), 1);
}

TEST_F(Camera, EachMoveEndsOnItsViewWithOnlyItsFlagUp) {
    // Every view after every other, and each one twice in a row.
    for (std::size_t from = 0; from < kViews.size(); ++from) {
        for (std::size_t to = 0; to < kViews.size(); ++to) {
            // This first move just sets the starting view, and its frame count is dropped. When
            // from equals to, the second move covers no distance.
            Move(kViews[from]);
            const int frames = Move(kViews[to]);
            EXPECT_GE(frames, 29) << kViews[from].name << " -> " << kViews[to].name;
            EXPECT_LE(frames, 31) << kViews[from].name << " -> " << kViews[to].name;
            EXPECT_TRUE(mover->*kViews[to].flag) << kViews[to].name;
            EXPECT_EQ(FlagsUp(), 1) << kViews[from].name << " -> " << kViews[to].name;
            const Transform& t = cam->transform();
            EXPECT_NEAR(glm::distance(t.position(), views[to]->transform().position()), 0, 1e-4f);
            EXPECT_EQ(math::Round(math::Heading(t.rotation())), static_cast<int>(20 * to + 10));
        }
    }
}

TEST_F(Camera, AMoveToTheViewAlreadyShownStillTakesItsFullTime) {
    for (const View& v : kViews) {
        // v is a reference into kViews, so its address less the array's start gives its index;
        // looping over copies would break this.
        cam->transform().SetPosition(views[&v - kViews.data()]->transform().position());
        cam->transform().SetRotation(views[&v - kViews.data()]->transform().rotation());
        Task<> move = StartMove(v);
        // A half-second move takes about 30 frames. One that skipped the wait because the camera
        // is already there would be done by now.
        Frames(27);
        EXPECT_FALSE(move.IsDone()) << v.name;
        ASSERT_TRUE(RunUntil([&] { return move.IsDone(); }, 5)) << v.name;
        EXPECT_TRUE(mover->*v.flag) << v.name;
        EXPECT_EQ(FlagsUp(), 1) << v.name;
    }
}

TEST_F(Camera, TheViewsPoseIsReadWhenTheMoveStarts) {
    const Vec3 position = views[2]->transform().position();
    Task<> move = mover->LookAtClientAsync();
    Frames(5);
    // The anchor moves after five frames, so a mover that kept following it would end away from
    // the saved position and heading 50.
    views[2]->transform().SetPosition({-40, 9, 9});
    views[2]->transform().SetEulerAngles({0, 250, 0});
    ASSERT_TRUE(RunUntil([&] { return move.IsDone(); }, 60));
    EXPECT_NEAR(glm::distance(cam->transform().position(), position), 0, 1e-4f);
    EXPECT_EQ(math::Round(math::Heading(cam->transform().rotation())), 50);
}

// Halfway through a one-second move from heading 0 to 90 and from x = 0 to 10 on a linear
// curve: the room turns by the default ease, every other view by its curve.
TEST_F(Camera, TheRoomViewTurnsByTheDefaultEaseAndMovesByItsCurve) {
    const float defaultHalfway =
        90 * EaseValue(f.engine.GetSystem<TweenSystem>()->defaultEase(), 0.5f);
    const struct {
        std::size_t view;
        float heading;  // halfway
    } cases[] = {{0, defaultHalfway}, {1, 45}, {2, 45}, {5, 45}};
    for (const auto& c : cases) {
        const View& v = kViews[c.view];
        cam->transform().SetPosition({0, 2, 0});
        cam->transform().SetEulerAngles({0, 0, 0});
        views[c.view]->transform().SetPosition({10, 2, 0});
        views[c.view]->transform().SetEulerAngles({0, 90, 0});
        fixture::SetField<float>(*mover, v.timeField, 1.0f);
        Task<> move = StartMove(v);
        // Thirty frames are half of the second. On the linear curve one frame shifts x by about
        // 0.17 and the heading by 1.5, so the tolerances below allow a difference of one frame.
        Frames(30);
        EXPECT_NEAR(cam->transform().position().x, 5, 0.25f) << v.name;
        EXPECT_NEAR(math::Heading(cam->transform().rotation()), c.heading, 2) << v.name;
        ASSERT_TRUE(RunUntil([&] { return move.IsDone(); }, 60)) << v.name;
    }
}

}  // namespace
}  // namespace teller::idchecktest
