#pragma once
// FpsOverlay: the developer's frame-rate display (--fps), laid over every scene that arrives.
//
// The overlay is the template "FpsOverlay", kept by the scene file scenes/FpsOverlay.scene.json
// (read once, at start); each scene that becomes active gets an injected copy of it.

#include <array>
#include <memory>

#include "platform/render/Renderer.h"
#include "platform/runtime/Engine.h"
#include "platform/world/SceneReader.h"

namespace teller {

class SceneManager;

class FpsOverlay : public EngineSystem {
public:
    static constexpr const char* kSceneName = "FpsOverlay";
    static constexpr const char* kTemplateName = "FpsOverlay";

    // Reads the overlay's data now; a fault in it is a DataError, as for any scene.
    explicit FpsOverlay(SceneManager& scenes);

    void OnSceneActivated(Engine& engine, Scene& scene) override;
    void OnRender(Engine& engine) override;

private:
    static constexpr std::size_t kFrames = 60;
    std::array<RenderPassTimes, kFrames> times_{};
    std::size_t frames_ = 0;
    SceneManager& scenes_;
    PreparedScene overlay_;
    GameObject* template_ = nullptr;
};

}  // namespace teller
