/*
 * Drives SceneManager frame by frame through its ways of changing scenes: an asynchronous load
 * with separate activation, a single-scene load that takes effect at the end of a frame, and a
 * prefetch that a later load takes over. An operation goes up to progress 0.9 while its scene is
 * read, waits there until activation is allowed, and switches inside a frame. The Boot scene with
 * one object stands for what is active before; when reading or wiring fails, it must stay in
 * place.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/reflect/DataError.h"
#include "platform/world/SceneManager.h"

namespace teller::datatest {
namespace {

class SceneLoading : public testing::Test {
protected:
    void SetUp() override {
        scenes.assets().RegisterReflected<Material>();
        Scene& boot = engine.NewScene("Boot");
        // A Ref turns false once its object is destroyed, so tests can tell from this one whether
        // the boot scene is still there.
        bootObject = Ref<GameObject>(boot.CreateObject("Loader"));
        engine.log().SetStderr(false);
        engine.log().AddSink(log);
    }
    // Runs frames until the operation has prepared its scene (or a few seconds have gone).
    std::vector<float> FramesUntil(const std::function<bool()>& done) {
        std::vector<float> seen;
        // op is still empty when the prefetch test first waits; frames then run without samples.
        if (op)
            seen.push_back(op->progress());
        // done is tested before each frame, so a condition already met runs none. The pause of 1
        // ms gives a reading thread time to work and bounds the wait at 5000 pauses, five seconds
        // or more.
        for (int i = 0; i < 5000 && !done(); ++i) {
            engine.Frame(1 / 60.0f);
            if (op)
                seen.push_back(op->progress());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // done can come true after the frame's sample was taken, so a last one is added to make
        // back() show the state the caller waited for.
        if (op)
            seen.push_back(op->progress());
        return seen;
    }

    TempAssets temp;
    Engine engine;
    SceneManager& scenes =
        engine.EmplaceSystem<SceneManager>(engine, AssetRoot::At(ExampleAssets()));
    std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
    std::shared_ptr<SceneLoadOperation> op;
    Ref<GameObject> bootObject;
};

TEST_F(SceneLoading, ProgressReachesNineTenthsAndHoldsUntilActivationThenSwitchesInOneFrame) {
    op = scenes.LoadSceneAsync("DataExample");
    const std::vector<float> seen = FramesUntil([&] { return op->progress() >= 0.9f; });
    ASSERT_FALSE(seen.empty());
    EXPECT_FLOAT_EQ(seen.back(), 0.9f);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << "progress never goes back";

    for (int i = 0; i < 10; ++i)
        engine.Frame(1 / 60.0f);
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "held back until activation is allowed";
    EXPECT_FALSE(op->isDone());
    EXPECT_EQ(scenes.activeSceneName(), "Boot");
    EXPECT_TRUE(bootObject);

    // Probe's log is reached without an instance and shared by the probes, so it is emptied here
    // to hold only what activation adds.
    Probe::Log().clear();
    op->SetAllowSceneActivation(true);
    engine.Frame(1 / 60.0f);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->failed());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes.activeSceneName(), "DataExample");
    EXPECT_FALSE(bootObject) << "the boot scene is gone";
    // Every component was injected before any was enabled; the disabled probe is injected too.
    EXPECT_EQ(Probe::Log(),
              (std::vector<std::string>{"scene:construct", "greeter:construct", "scene:create",
                                        "greeter:create", "greeter:enable"}));
    ASSERT_NE(scenes.sceneContainer(), nullptr);
    EXPECT_EQ(scenes.sceneContainer()->parent(), &scenes.projectContainer());
    EXPECT_NE(engine.activeScene()->FindTemplate("DataCard"), nullptr);
    EXPECT_EQ(engine.activeScene()->FindObject("DataCard"), nullptr)
        << "templates are not scene objects";
}

TEST_F(SceneLoading, AFailureWhilePreparingEndsTheOperationAndKeepsTheScene) {
    temp.Write("scenes/Broken.scene.json",
               R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    SceneManager& other = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    op = other.LoadSceneAsync("Broken");
    op->SetAllowSceneActivation(true);
    std::string caught;
    // The lambda object is gone at the end of this statement while its coroutine may still be
    // waiting, so op and caught come in as parameters, which the coroutine frame keeps, and not as
    // captures. caught refers to a local that outlives the frames run below.
    [](std::shared_ptr<SceneLoadOperation> op, std::string& caught) -> Task<> {
        try {
            co_await op->WaitAsync();
        } catch (const DataError& e) {
            caught = e.what();
        }
    }(op, caught)
                                                                           .Forget();

    FramesUntil([&] { return op->isDone(); });
    // Extra frames let the waiting coroutine resume and store the message after the operation is
    // done.
    for (int i = 0; i < 2; ++i)
        engine.Frame(1 / 60.0f);
    const std::string message =
        "assets/scenes/Broken.scene.json: A: unknown component type \"Nope\"";
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(op->error(), message);
    EXPECT_EQ(caught, message);
    EXPECT_TRUE(log->Contains(message));
    EXPECT_EQ(scenes.activeSceneName(), "Boot");
    EXPECT_TRUE(bootObject);
}

// The file reads without a fault; DataProbe's need for a DataTarget is looked at when the
// containers are wired at activation, before a component has started.
TEST_F(SceneLoading, AWiringErrorAtActivationKeepsTheScene) {
    temp.Write(
        "scenes/Unwired.scene.json",
        R"({"objects": [{"name": "P", "components": [{"type": "DataProbe", "fields": {"label": "p"}}]}]})");
    SceneManager& other = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    op = other.LoadSceneAsync("Unwired");
    op->SetAllowSceneActivation(true);
    Probe::Log().clear();
    FramesUntil([&] { return op->isDone(); });
    EXPECT_TRUE(op->failed());
    EXPECT_EQ(op->error(),
              "assets/scenes/Unwired.scene.json: wiring error: DataProbe asks for "
              "DataTarget, which no container binds");
    EXPECT_EQ(scenes.activeSceneName(), "Boot");
    EXPECT_TRUE(bootObject);
    EXPECT_TRUE(Probe::Log().empty()) << "nothing of the new scene started";
}

}  // namespace
}  // namespace teller::datatest

namespace teller::datatest {
namespace {

// A single-scene load asked for from inside the scene (a button) switches at the end of the
// frame, so the caller finishes its work in the old scene first.
TEST_F(SceneLoading, ASingleSceneLoadSwitchesAtTheEndOfTheFrameAndTheLastAskWins) {
    scenes.LoadSceneSingle("Missing");
    scenes.LoadSceneSingle("DataExample");
    EXPECT_EQ(scenes.activeSceneName(), "Boot");
    EXPECT_TRUE(bootObject);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(scenes.activeSceneName(), "DataExample");
    EXPECT_FALSE(bootObject);
    // Missing was replaced before it was tried; otherwise its failure would be in the log, as in
    // the next test.
    EXPECT_FALSE(log->Contains("Missing"));
}

TEST_F(SceneLoading, AFailedSingleSceneLoadIsLoggedAndKeepsTheActiveScene) {
    scenes.LoadSceneSingle("Missing");
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(scenes.activeSceneName(), "Boot");
    EXPECT_TRUE(bootObject);
    EXPECT_TRUE(log->Contains("loading scene \"Missing\" failed"));
}

}  // namespace
}  // namespace teller::datatest

namespace teller::datatest {
namespace {

// A scene read ahead is the read its load takes over: the file is not read again, and the
// read's failure is the load's, reported only then.
TEST_F(SceneLoading, ALoadTakesOverTheReadOfAScenePrefetchedBeforeIt) {
    // Works on a copy of the example assets, as a scene file is deleted further down.
    temp.CopyFrom(ExampleAssets());
    temp.Write("scenes/Broken.scene.json",
               R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    SceneManager& other = engine.EmplaceSystem<SceneManager>(engine, temp.root());
    // The registration in SetUp went to the assets of scenes, so this manager needs its own.
    other.assets().RegisterReflected<Material>();
    const std::shared_ptr<SceneLoadOperation> early = other.Prefetch("DataExample");
    ASSERT_NE(early, nullptr);
    EXPECT_EQ(other.Prefetch("DataExample"), early) << "one read a name";
    const std::shared_ptr<SceneLoadOperation> broken = other.Prefetch("Broken");
    FramesUntil([&] { return early->isRead() && broken->isRead(); });
    EXPECT_FLOAT_EQ(early->progress(), 0.9f);
    // Being read and having failed are separate: the fault is held in the operation until a load
    // asks for the scene.
    EXPECT_FALSE(broken->failed());
    EXPECT_FALSE(other.isLoading());
    EXPECT_EQ(other.firstFailure(), "") << "nobody has asked for the broken scene yet";
    // With the file gone, the load below can succeed only from what was prefetched.
    std::filesystem::remove(temp.root().File("scenes/DataExample.scene.json"));

    op = other.LoadSceneAsync("DataExample");
    EXPECT_EQ(op, early);
    op->SetAllowSceneActivation(true);
    FramesUntil([&] { return op->isDone(); });
    EXPECT_FALSE(op->failed()) << op->error();
    EXPECT_EQ(other.activeSceneName(), "DataExample");

    op = other.LoadSceneAsync("Broken");
    // No activation was allowed here; a scene that could not be read ends its operation without
    // it.
    FramesUntil([&] { return op->isDone(); });
    EXPECT_TRUE(op->failed());
    EXPECT_TRUE(log->Contains("assets/scenes/Broken.scene.json: A: unknown component type"));
}

TEST_F(SceneLoading, NothingIsPrefetchedWhenLoadsAreReadOnTheCallingThread) {
    scenes.SetLoadOnCallingThread(true);
    EXPECT_EQ(scenes.Prefetch("DataExample"), nullptr);
    // No frame runs before the check, so the reading must be finished when this call returns.
    op = scenes.LoadSceneAsync("DataExample");
    EXPECT_FLOAT_EQ(op->progress(), 0.9f) << "read at the call";
}

}  // namespace
}  // namespace teller::datatest
