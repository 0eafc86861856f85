#pragma once
// UiSystem: the on-screen interface's engine system: pointer picking and layout.
//
// Add it beside the InputSystem; the input system finds it as its InterfaceLayer and offers it
// every press first:
//
//     engine.EmplaceSystem<InputSystem>();
//     engine.EmplaceSystem<UiSystem>();
//
// A press goes to the topmost element under it that catches pointers (a Graphic that is a
// raycast target with some opacity, or a handler's touch area such as a joystick's), in draw
// order (ui/DrawOrder.h); elements scaled away (below kMinScale) and inactive ones are passed
// over. The nearest handler (Button, FloatingJoystick, ...) on that element or above it gets the
// press, the pointer's moves and its release. A press on an element without a handler, such as
// an opaque panel, is still taken: nothing under it, scene included, sees it. A press that hits
// no element goes on to the scene.
//
// Keys click the topmost interactable button bound to them (Button::key) that a tap at its
// centre would reach, so a covered, hidden or scaled-away key does nothing.
// Each frame, after LateUpdate, the canvases are laid out where something in them changed
// (RectTransform.h); in the render phase every graphic draws itself into the renderer's
// interface list (InterfaceDrawing.h).

#include <optional>
#include <vector>

#include "platform/base/Event.h"
#include "platform/base/Object.h"
#include "platform/input/InterfaceLayer.h"

namespace teller {

class Button;
class Component;
class GameObject;
class Scene;

class UiSystem : public InterfaceLayer {
public:
    static constexpr float kMinScale = 0.01f;

    struct Hit {
        GameObject* object = nullptr;  // the topmost element under the point
        Component* handler = nullptr;  // the handler it passes presses to, or null
    };

    int order() const override { return 100; }

    // What a press at a screen point would land on; empty where the interface lets it through.
    static std::optional<Hit> Pick(const Scene& scene, Vec2 screenPosition);
    // Lays out the canvases of the scene (RectTransforms and their Transforms): the elements
    // marked since the last pass and everything under them, a whole canvas whose size changed.
    static void LayoutAll(const Scene& scene);

    bool HandlePointer(Engine& engine, const PointerEvent& event) override;
    bool HandleKey(Engine& engine, const KeyEvent& event) override;
    void ForgetPointer(int pointerId) override;
    void OnLateUpdate(Engine& engine) override;
    void OnRender(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

    // Every button's click, raised just before the button's own onClick: one place to give
    // every tap its sound.
    Event<Button&> onAnyClick;

private:
    struct Capture {
        int pointerId;
        Ref<Component> handler;
        Vec2 pressPosition;
        Vec2 lastPosition;
    };
    std::vector<Capture> captures_;
    const void* gathersFor_ = nullptr;  // the renderer this system adds the pictures ahead to
};

}  // namespace teller
