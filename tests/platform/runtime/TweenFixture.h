#pragma once
// An engine with a TweenSystem, and small helpers that tween tests share.

#include <string>

#include "platform/runtime/AlphaTarget.h"
#include "platform/runtime/EngineFixture.h"
#include "platform/runtime/Task.h"
#include "platform/runtime/TweenSystem.h"

namespace teller::fixture {

class TweenFixture : public EngineFixture {
protected:
    GameObject& Object(const char* name = "o", GameObject* parent = nullptr) {
        return scene.CreateObject(name, parent);
    }
    TweenSystem& tweens = engine.EmplaceSystem<TweenSystem>(engine);
};

// A component with an opacity, as an image has.
struct Tint : Component, AlphaTarget {
    TELLER_COMPONENT(Tint)
    float value = 1;
    float alpha() const override { return value; }
    void SetAlpha(float a) override { value = a; }
};

// Awaits a tween and writes how the wait ended and in which frame.
inline Task<> AwaitTween(Tween tween, const Engine& engine, std::string& outcome,
                         std::int64_t& frame, CancellationToken token = {}) {
    try {
        co_await tween.Await(token);
        outcome = "completed";
    } catch (const OperationCanceled&) {
        outcome = "cancelled";
    }
    frame = engine.time().frameCount();
}

}  // namespace teller::fixture
