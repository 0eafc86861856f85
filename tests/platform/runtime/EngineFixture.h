#pragma once
// A seeded engine with an empty scene and a log sink to read, for engine tests.

#include <gtest/gtest.h>

#include <memory>

#include "platform/base/Log.h"
#include "platform/runtime/Engine.h"

namespace teller::fixture {

inline constexpr float kFrame = 1.0f / 60.0f;

class EngineFixture : public ::testing::Test {
protected:
    EngineFixture() {
        engine.log().SetStderr(false);
        engine.log().AddSink(log);
    }

    void Frames(int count, float dt = kFrame) {
        for (int i = 0; i < count; ++i)
            engine.Frame(dt);
    }

    Engine engine{EngineOptions{.seed = 1234, .seeded = true}};
    Scene& scene = engine.NewScene("Test");
    std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
};

}  // namespace teller::fixture
