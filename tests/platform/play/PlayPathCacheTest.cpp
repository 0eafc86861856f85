#include <gtest/gtest.h>

#include "platform/play/PlayFixture.h"
#include "platform/play/ScreenQuery.h"

namespace teller {
namespace {

using fixture::PlayProbe;
using fixture::PlayWorld;

// What a cached path found stays only while the scene does: values are read live, and a root
// or object that goes, or one that comes, is found again.
TEST(PlayPathCache, ReadsLiveValuesAndFindsAgainOnceTheSceneChanged) {
    PlayWorld run;
    run.Start("wait 10\n");
    run.Frame();
    Scene& scene = *run.engine.activeScene();
    const std::vector<PlayProbe*> probes = scene.FindComponents<PlayProbe>(true);
    ASSERT_GE(probes.size(), 2u);
    probes[0]->level = 11;
    probes[1]->level = 22;
    PlayPathCache cache;
    auto level = [&] { return ReadPlayPath(run.engine, run.scenes, "PlayProbe.level", &cache); };
    EXPECT_EQ(level(), PlayValue{11LL});
    probes[0]->level = 12;
    EXPECT_EQ(level(), PlayValue{12LL}) << "values are not kept, only where the path starts";

    scene.Destroy(probes[0]->gameObject());
    run.Frame();
    EXPECT_EQ(level(), PlayValue{22LL}) << "the first probe is gone: the next one answers";

    EXPECT_THROW(ObjectAtPlayPath(run.engine, run.scenes, "Late", &cache), InspectError);
    scene.CreateObject("Late");
    EXPECT_NE(ObjectAtPlayPath(run.engine, run.scenes, "Late", &cache), nullptr);
}

// A button found through a panel's field is read live from the field: set to another button, or
// emptied, with nothing else in the scene changed, the path follows.
TEST(PlayPathCache, AReferenceFoundOnceFollowsItsField) {
    PlayWorld run;
    run.Start("wait 10\n");
    run.Frame();
    Scene& scene = *run.engine.activeScene();
    PlayProbe& probe = *scene.FindComponent<PlayProbe>();
    GameObject& first = scene.CreateObject("First");
    GameObject& second = scene.CreateObject("Second");
    probe.window = Ref<GameObject>(first);
    PlayPathCache cache;
    auto window = [&] {
        return ObjectAtPlayPath(run.engine, run.scenes, "PlayProbe.window", &cache);
    };
    EXPECT_EQ(window(), &first);
    probe.window = Ref<GameObject>(second);
    EXPECT_EQ(window(), &second);
    probe.window.Reset();
    EXPECT_EQ(window(), nullptr);
    EXPECT_THROW(ObjectAtPlayPath(run.engine, run.scenes, "PlayProbe.nothing", &cache),
                 InspectError)
        << "a path that names no field fails as it did";
}

}  // namespace
}  // namespace teller
