#include <gtest/gtest.h>

#include "platform/runtime/Engine.h"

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

}  // namespace
}  // namespace teller
