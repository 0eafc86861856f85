#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {
namespace {

struct Recorder : Component {
    TELLER_COMPONENT(Recorder)
    std::vector<std::string>* calls = nullptr;
    void OnCreate() override { calls->push_back("create"); }
    void OnEnable() override { calls->push_back("enable"); }
    void OnStart() override { calls->push_back("start"); }
    void Update() override { calls->push_back("update"); }
    void OnDisable() override { calls->push_back("disable"); }
    void OnDestroy() override { calls->push_back("destroy"); }
};

TEST(SceneLifecycle, HooksRunInOrderAndDestroyTakesEffectAtEndOfFrame) {
    Engine engine;
    Scene& scene = engine.NewScene("Test");
    std::vector<std::string> calls;
    auto holder = std::make_unique<GameObject>("A");
    holder->AddComponent<Recorder>().calls = &calls;
    GameObject& a = scene.Insert(std::move(holder));
    EXPECT_TRUE(calls.empty()) << "an inserted tree waits for Awaken";
    scene.Awaken(a);
    engine.Frame(1 / 60.0f);
    Ref<GameObject> ref(a);
    scene.Destroy(a);
    EXPECT_TRUE(ref) << "still alive until the end of the frame";
    engine.Frame(1 / 60.0f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(calls, (std::vector<std::string>{"create", "enable", "start", "update", "update",
                                               "disable", "destroy"}));
}

// Logs its object's name at each Update and LateUpdate, and runs `then` after an Update.
struct PassLogger : Component {
    TELLER_COMPONENT(PassLogger)
    std::vector<std::string>* log = nullptr;
    std::function<void()> then;
    void Update() override {
        log->push_back(gameObject().name());
        if (then)
            then();
    }
    void LateUpdate() override { log->push_back("late " + gameObject().name()); }
};
struct NoFrameHooks : Component {
    TELLER_COMPONENT(NoFrameHooks)
};

// Changes made by one component's Update to those after it, over frames: who runs, and in what
// order, must not depend on what the pass remembers of earlier frames.
TEST(SceneLifecycle, ChangesDuringAPassTakeEffectAsTheyHappenInLaterFrames) {
    struct HookPassCase {
        const char* name;
        // Called in A's Update in frame 2 with the objects B and C (C starts inactive).
        std::function<void(GameObject& b, GameObject& c)> change;
        std::vector<std::string> frames2And3;
    };
    const HookPassCase cases[] = {
        {"nothing",
         [](GameObject&, GameObject&) {},
         {"A", "B", "late A", "late B", "A", "B", "late A", "late B"}},
        {"B switched off",
         [](GameObject& b, GameObject&) { b.SetActive(false); },
         {"A", "late A", "A", "late A"}},
        // C starts with the next frame's Update: none of its hooks run before that.
        {"C switched on: from the next frame",
         [](GameObject&, GameObject& c) { c.SetActive(true); },
         {"A", "B", "late A", "late B", "A", "B", "C", "late A", "late B", "late C"}},
        {"B off and on again: behind C now",
         [](GameObject& b, GameObject& c) {
             b.SetActive(false);
             c.SetActive(true);
             b.SetActive(true);
         },
         {"A", "late A", "late B", "A", "C", "B", "late A", "late C", "late B"}},
    };
    for (const HookPassCase& pc : cases) {
        Engine engine;
        Scene& scene = engine.NewScene("Passes");
        std::vector<std::string> log;
        GameObject* objects[3];
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            GameObject& o = scene.CreateObject(names[i]);
            // Components without frame hooks around them, so places in the scene's list move.
            o.AddComponent<NoFrameHooks>();
            o.AddComponent<PassLogger>().log = &log;
            objects[i] = &o;
        }
        objects[2]->SetActive(false);
        int frame = 0;
        objects[0]->GetComponent<PassLogger>()->then = [&] {
            if (frame == 2)
                pc.change(*objects[1], *objects[2]);
        };
        for (frame = 1; frame <= 3; ++frame) {
            if (frame == 2)
                log.clear();
            engine.Frame(1 / 60.0f);
        }
        EXPECT_EQ(log, pc.frames2And3) << pc.name;
    }
}

}  // namespace
}  // namespace teller
