#pragma once
// InspectorSystem: a developer overlay over the running game (--inspect, or F1 in a window).
//
// It shows the active scene's tree (objects, their active flags and components), the selected
// object's components with their reflected fields, editable in place; the time scale, with
// pause and a single step; what each engine system and phase cost in the last frame; debug
// drawing of colliders, contacts, the navigation mesh, agents' ways, cameras and anchors; and a
// button that writes the fields edited so far back to the scene file.
//
// Drawn with Dear ImGui after the game's frame, into the window's own framebuffer; while it has
// the mouse or keyboard, the game does not see them. Hidden, it costs nothing but its key check.

#include <memory>
#include <string>

#include "platform/base/Object.h"
#include "platform/inspect/DebugDraw.h"
#include "platform/inspect/FieldEditor.h"
#include "platform/inspect/SceneEdits.h"
#include "platform/runtime/Engine.h"

union SDL_Event;

namespace teller {

class GameObject;
class ImGuiLayer;
class SceneManager;
class Renderer;
class SdlDevice;

class InspectorSystem : public EngineSystem {
public:
    InspectorSystem(Engine& engine, SdlDevice& device, Renderer& renderer, SceneManager& scenes,
                    bool visible);
    ~InspectorSystem() override;

    void OnInput(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

    bool visible() const { return visible_; }
    void SetVisible(bool visible);

private:
    bool HandleEvent(const SDL_Event& event);
    // The renderer's overlay: drawn after the frame, before it is shown or captured.
    void Draw(Engine& engine);
    void DrawWindow(Engine& engine);
    void DrawTimeControls(Engine& engine);
    void DrawCosts(Engine& engine);
    void DrawTree(GameObject& object);
    void DrawSelection();

    Engine& engine_;
    SdlDevice& device_;
    Renderer& renderer_;
    SceneManager& scenes_;
    std::unique_ptr<ImGuiLayer> layer_;
    bool visible_ = false;
    bool paused_ = false;
    bool stepping_ = false;
    float scaleBeforePause_ = 1;
    Ref<GameObject> selected_;
    FieldEditor editor_;
    SceneEdits edits_;
    DebugDrawOptions drawing_;
    bool debugDraw_ = false;
    std::string report_;
};

}  // namespace teller
