#pragma once
// InputSystem: the one path that every pointer takes, from the device or from a script.
//
// Device backends push PointerEvents and KeyEvents; scripted pointers (tests, play scripts, a
// bot) push the same events through PressAt/MoveTo/Release and timed drags. Everything pushed
// waits in one queue until the next frame's input phase, where OnInput drains it in order:
//   - the on-screen interface (the engine's InterfaceLayer system, if any) is offered each
//     press first; if it takes it, the whole gesture is the interface's;
//   - otherwise the gesture goes to the scene: a ray from the camera through the pointer finds
//     the collider under it (through the physics world), and PointerListener components on it
//     hear Enter, Down, Exit and Up (see PointerListener.h). Drags are sampled every
//     kDragSampleSpacing pixels so that a fast finger does not jump over small colliders, and a
//     held pointer is tested again each frame so that colliders moving under it are noticed.
// Keys go to the interface too (buttons bound to keys), and stay readable for the frame.
//
// The pointers' current state (positions, pressed) is readable at any time through pointers().

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/Object.h"
#include "platform/input/PointerEvent.h"
#include "platform/input/PointerState.h"
#include "platform/input/SceneRaycaster.h"
#include "platform/runtime/Engine.h"

namespace teller {

class Camera;
class GameObject;
class InterfaceLayer;
class PointerListener;

// Sees every event as the input system handles it, in order: recordings of a run.
class InputTap {
public:
    virtual ~InputTap() = default;
    virtual void OnPointer(const PointerEvent& event) = 0;
    virtual void OnKey(const KeyEvent& event) = 0;
};

class InputSystem : public EngineSystem {
public:
    static constexpr float kDragSampleSpacing = 8;  // pixels

    InputSystem();
    ~InputSystem() override;

    int order() const override { return -100; }

    // Device side. Events are handled in the next input phase, in the order they were pushed.
    void Push(const PointerEvent& event);
    void PushKey(KeyEvent event);
    // Events pushed by the device so far (not scripted ones): a bot that plays for the player
    // hands over when this moves.
    long long deviceEvents() const { return deviceEvents_; }
    // One tap at most; null removes it. The tap must outlive its use.
    void SetTap(InputTap* tap) { tap_ = tap; }

    // Scripted pointers. Each call queues events like a device would; timed drags advance by
    // real (unscaled) time, one step per frame, so they also run while game time is frozen.
    int NewScriptedPointerId();
    int PressAt(Vec2 position);  // presses a new scripted pointer; returns its id
    void MoveTo(int pointerId, Vec2 position);
    void Release(int pointerId);  // also ends a timed drag of that pointer
    // Presses at `from` this frame, then moves evenly to `to` over `seconds`, then releases it
    // unless `release` is false (a held drag, such as a pushed joystick). Returns the pointer id.
    int Drag(Vec2 from, Vec2 to, float seconds, bool release = true);
    // Moves a pointer that is already pressed (or will be, by queued events) to `to` over time.
    void DragTo(int pointerId, Vec2 to, float seconds, bool release = false);
    // A press and a release at one point, handled together in the next input phase.
    void TapScreen(Vec2 position);
    // Timed drags still running, or events still waiting in the queue.
    bool isScripting() const { return !gestures_.empty() || !queue_.empty(); }

    // Pointer state, for features that read rather than listen.
    std::vector<PointerState> pointers() const;
    const PointerState* FindPointer(int pointerId) const;
    bool anyPressed() const;
    const std::vector<KeyEvent>& keysThisFrame() const { return keysThisFrame_; }

    // How the scene is picked. Without a raycaster of its own the system asks the engine's
    // PhysicsWorld, triggers included (pointers find trigger colliders too), on the layers of
    // sceneLayerMask; with neither, the scene hears no pointers.
    void SetSceneRaycaster(std::unique_ptr<SceneRaycaster> raycaster);
    SceneRaycaster* sceneRaycaster() const { return raycaster_.get(); }
    std::uint32_t sceneLayerMask() const { return sceneLayerMask_; }
    void SetSceneLayerMask(std::uint32_t mask) { sceneLayerMask_ = mask; }
    // The nearest collider under a screen point, seen from the scene's camera.
    std::optional<SceneHit> RaycastScene(Engine& engine, Vec2 screenPosition);

    void OnInput(Engine& engine) override;
    void OnSceneUnloading(Engine& engine, Scene& scene) override;

private:
    struct Pointer {
        PointerState state;
        Ref<GameObject> hovered;    // the listener object the pointer is over
        Ref<GameObject> pressedOn;  // the listener object it went down on
        bool movedThisFrame = false;
    };
    struct Gesture {
        int pointerId;
        Vec2 from;
        Vec2 to;
        float seconds;
        float elapsed = 0;
        bool press;    // still to press at `from`
        bool release;  // release when it arrives
        bool started = false;
    };

    void StepGestures(float dt);
    void Queue(const PointerEvent& event);
    void Dispatch(Engine& engine, InterfaceLayer* layer, const PointerEvent& event);
    void SceneDown(Engine& engine, Pointer& p, const PointerEvent& event);
    void SceneMove(Engine& engine, Pointer& p, Vec2 from, const PointerEvent& event);
    void SceneUp(Engine& engine, Pointer& p, const PointerEvent& event);
    void HoverAt(Engine& engine, Pointer& p, Vec2 position, const PointerEvent& event);
    GameObject* ListenerObjectAt(Engine& engine, Vec2 position);
    Camera* SceneCamera(Engine& engine);
    Pointer* Find(int pointerId);
    const Pointer* Find(int pointerId) const;

    std::vector<PointerEvent> queue_;
    long long deviceEvents_ = 0;
    std::vector<KeyEvent> keyQueue_;
    std::vector<KeyEvent> keysThisFrame_;
    std::vector<Pointer> pointers_;
    std::vector<Gesture> gestures_;
    std::unique_ptr<SceneRaycaster> raycaster_;
    Ref<Camera> camera_;  // found once per input phase
    bool cameraLooked_ = false;
    std::uint32_t sceneLayerMask_ = 0xffffffffu;
    int nextScriptedId_ = kFirstScriptedPointerId;
    InputTap* tap_ = nullptr;
};

}  // namespace teller
