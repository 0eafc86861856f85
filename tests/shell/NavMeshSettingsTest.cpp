#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavTestRoom.h"
#include "platform/scene/SceneFields.h"
#include "shell/NavMeshSettings.h"

namespace teller::navtest {
namespace {

class Rebuilder : public NavRoom {
protected:
    NavMeshSettings& Settings(bool isUpdate, float interval) {
        GameObject& o = scene->CreateObject("NavMesh");
        o.SetActive(false);
        o.AddComponent<NavMeshSurface>();
        NavMeshSettings& s = o.AddComponent<NavMeshSettings>();
        fixture::SetField(s, "_isUpdate", isUpdate);
        fixture::SetField(s, "_timeUpdate", interval);
        o.SetActive(true);
        return s;
    }
};

TEST_F(Rebuilder, BuildsBeforeTheFirstFrameAndRebuildsInTheBackgroundAtItsInterval) {
    Settings(true, 0.5f);
    Frames(1);
    ASSERT_NE(nav->navMesh(), nullptr);
    const std::uint64_t built = nav->meshVersion();
    int frames = 1;
    while (!nav->isRebuilding() && frames < 60) {
        Frames(1);
        ++frames;
    }
    // 0.5 s of game time: 30 frames, give or take float rounding.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // The worker's build lands at the end of a frame once it is done. Game time stands still
    // meanwhile, however long the worker takes, so the interval starts no second build.
    engine.time().SetTimeScale(0);
    while (nav->isRebuilding()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        Frames(1);
    }
    EXPECT_EQ(nav->meshVersion(), built + 1);
}

TEST_F(Rebuilder, WithoutUpdatesOrWithTimeFrozenItBuildsOnce) {
    Settings(false, 0.1f);
    Frames(60);
    EXPECT_NE(nav->navMesh(), nullptr);
    EXPECT_FALSE(nav->isRebuilding());
    const std::uint64_t built = nav->meshVersion();

    Settings(true, 0.1f);
    engine.time().SetTimeScale(0);
    Frames(60);
    EXPECT_FALSE(nav->isRebuilding()) << "its timer runs on game time";
    EXPECT_EQ(nav->meshVersion(), built + 1) << "only the second one's own build";
}

}  // namespace
}  // namespace teller::navtest
