/*
 * Collects pointer and key events from devices and scripts and delivers them once a frame in
 * OnInput. Scripted gestures become ordinary queued events, so they take the same path through
 * Dispatch as a finger or mouse. At Down a pointer is given either to the interface layer or to
 * the scene, and it stays there until released. In the scene, a ray from the camera finds the
 * object under the pointer, and its PointerListener components are called. State kept in pointers_
 * links the frames: who is hovered, who was pressed and where the pointer was last.
 */
#include "platform/input/InputSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/input/InterfaceLayer.h"
#include "platform/input/PointerListener.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {

namespace {

using ListenerHook = void (PointerListener::*)(const PointerEvent&);

// Only an active and enabled listener counts, so an object whose listeners are all disabled is
// passed over in favour of its parents.
bool HasListener(const GameObject& object) {
    for (const auto& c : object.components())
        if (c->isActiveAndEnabled() && ComponentCast<PointerListener>(c.get()))
            return true;
    return false;
}

void Send(GameObject* target, ListenerHook hook, const PointerEvent& event) {
    if (!target)
        return;
    // Listeners may switch objects off or destroy them; hold them weakly while calling.
    std::vector<Ref<Component>> listeners;
    for (const auto& c : target->components())
        if (ComponentCast<PointerListener>(c.get()))
            listeners.emplace_back(c.get());
    // The enabled state is checked just before each call, not when the list is made, so a listener
    // switched off by an earlier one in the same list is not called.
    for (const Ref<Component>& ref : listeners) {
        Component* c = ref.Get();
        if (!c || !c->isActiveAndEnabled())
            continue;
        (ComponentCast<PointerListener>(c)->*hook)(event);
    }
}

}  // namespace

InputSystem::InputSystem() = default;
InputSystem::~InputSystem() = default;

void InputSystem::Push(const PointerEvent& event) {
    ++deviceEvents_;
    Queue(event);
}

// Scripted events enter here directly, which keeps them out of deviceEvents_.
void InputSystem::Queue(const PointerEvent& event) {
    queue_.push_back(event);
}

void InputSystem::PushKey(KeyEvent event) {
    ++deviceEvents_;
    keyQueue_.push_back(std::move(event));
}

int InputSystem::NewScriptedPointerId() {
    return nextScriptedId_++;
}

int InputSystem::PressAt(Vec2 position) {
    const int id = NewScriptedPointerId();
    Queue({id, PointerPhase::Down, position});
    return id;
}

void InputSystem::MoveTo(int pointerId, Vec2 position) {
    // A direct move takes the pointer over from a running gesture, which would otherwise queue its
    // own position next frame and pull the pointer back.
    std::erase_if(gestures_, [&](const Gesture& g) { return g.pointerId == pointerId; });
    Queue({pointerId, PointerPhase::Move, position});
}

void InputSystem::Release(int pointerId) {
    std::erase_if(gestures_, [&](const Gesture& g) { return g.pointerId == pointerId; });
    Vec2 at{0};
    bool known = false;
    // The newest queued position is preferred because the pointer's state lags behind until the
    // queue is drained. After PressAt and Release in one frame no state exists yet, and the Up
    // must still land where the Down did. An id found in neither place gets (0, 0), and Dispatch
    // drops that Up because nothing is pressed.
    for (auto it = queue_.rbegin(); it != queue_.rend() && !known; ++it)
        if (it->pointerId == pointerId)
            at = it->position, known = true;
    if (!known)
        if (const PointerState* s = FindPointer(pointerId))
            at = s->position;
    Queue({pointerId, PointerPhase::Up, at});
}

int InputSystem::Drag(Vec2 from, Vec2 to, float seconds, bool release) {
    const int id = NewScriptedPointerId();
    // The gesture begins unstarted and with a press to send, so its first step queues only the
    // Down and movement begins a frame later.
    gestures_.push_back({id, from, to, seconds, 0, true, release, false});
    return id;
}

void InputSystem::DragTo(int pointerId, Vec2 to, float seconds, bool release) {
    std::erase_if(gestures_, [&](const Gesture& g) { return g.pointerId == pointerId; });
    Vec2 from{0};
    bool known = false;
    for (auto it = queue_.rbegin(); it != queue_.rend() && !known; ++it)
        if (it->pointerId == pointerId)
            from = it->position, known = true;
    if (!known)
        if (const PointerState* s = FindPointer(pointerId))
            from = s->position;
    // This gesture counts as started and sends no press, so it moves on its first step. The
    // pointer must already be held, because Dispatch passes on no moves of a released one.
    gestures_.push_back({pointerId, from, to, seconds, 0, false, release, true});
}

void InputSystem::TapScreen(Vec2 position) {
    const int id = NewScriptedPointerId();
    Queue({id, PointerPhase::Down, position});
    Queue({id, PointerPhase::Up, position});
}

std::vector<PointerState> InputSystem::pointers() const {
    std::vector<PointerState> out;
    out.reserve(pointers_.size());
    for (const Pointer& p : pointers_)
        out.push_back(p.state);
    return out;
}

// The result points into pointers_, so use it at once and do not keep it across frames; pointers()
// returns copies.
const PointerState* InputSystem::FindPointer(int pointerId) const {
    const Pointer* p = Find(pointerId);
    return p ? &p->state : nullptr;
}

bool InputSystem::anyPressed() const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](const Pointer& p) { return p.state.pressed; });
}

InputSystem::Pointer* InputSystem::Find(int pointerId) {
    for (Pointer& p : pointers_)
        if (p.state.id == pointerId)
            return &p;
    return nullptr;
}

const InputSystem::Pointer* InputSystem::Find(int pointerId) const {
    for (const Pointer& p : pointers_)
        if (p.state.id == pointerId)
            return &p;
    return nullptr;
}

void InputSystem::SetSceneRaycaster(std::unique_ptr<SceneRaycaster> raycaster) {
    raycaster_ = std::move(raycaster);
}

// During event handling the camera found at the start is reused, even if it is null, so many rays
// in a frame cost one search. Outside that time each call searches again.
Camera* InputSystem::SceneCamera(Engine& engine) {
    if (cameraLooked_)
        return camera_.Get();
    Camera* found = nullptr;
    if (Scene* scene = engine.activeScene())
        found = scene->FirstEnabled<Camera>();
    camera_ = Ref<Camera>(found);
    return found;
}

// A raycaster that was set replaces the physics world entirely, and sceneLayerMask_ is then not
// applied here. Both ways the ray ends at the camera's far clip, and having no camera means no
// hit.
std::optional<SceneHit> InputSystem::RaycastScene(Engine& engine, Vec2 screenPosition) {
    const PhysicsWorld* world = raycaster_ ? nullptr : engine.GetSystem<PhysicsWorld>();
    if (!raycaster_ && !world)
        return std::nullopt;
    Camera* camera = SceneCamera(engine);
    if (!camera)
        return std::nullopt;
    const Ray ray = camera->ScreenPointToRay(screenPosition, engine.screen().size());
    if (raycaster_)
        return raycaster_->Raycast(ray, camera->farClip);
    const std::optional<RaycastHit> hit =
        world->Raycast(ray, camera->farClip, sceneLayerMask_, true);
    if (!hit || !hit->gameObject())
        return std::nullopt;
    return SceneHit{hit->gameObject(), hit->point, hit->distance};
}

GameObject* InputSystem::ListenerObjectAt(Engine& engine, Vec2 position) {
    const std::optional<SceneHit> hit = RaycastScene(engine, position);
    if (!hit)
        return nullptr;
    // The collider may sit on a child of the object that listens, so the search climbs from the
    // hit object and the closest listening ancestor wins. Only this one hit is tried: an object
    // without listeners in front blocks those behind it.
    for (GameObject* o = hit->object; o; o = o->parent())
        if (HasListener(*o))
            return o;
    return nullptr;
}

// With steps of 0.25 s, a Drag of 0.5 s queues Down in the first frame, a Move to the halfway
// point in the second, and a Move to the end in the third, with the Up if asked for. A duration of
// zero or less reaches the end on the first moving step.
void InputSystem::StepGestures(float dt) {
    for (std::size_t i = 0; i < gestures_.size();) {
        Gesture& g = gestures_[i];
        if (!g.started) {
            g.started = true;
            if (g.press)
                Queue({g.pointerId, PointerPhase::Down, g.from});
            ++i;
            continue;
        }
        g.elapsed += dt;
        const float t = g.seconds > 0 ? std::min(1.0f, g.elapsed / g.seconds) : 1.0f;
        Queue({g.pointerId, PointerPhase::Move, g.from + (g.to - g.from) * t});
        if (t < 1) {
            ++i;
            continue;
        }
        if (g.release)
            Queue({g.pointerId, PointerPhase::Up, g.to});
        // The index stays as it is, since the next gesture has shifted into this place.
        gestures_.erase(gestures_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// The order matters: per-frame flags are reset before any event can set them, and gestures are
// stepped before the queue is taken so that their events are handled in this same frame. Gestures
// run on unscaled time and so continue when game time is slowed or paused.
void InputSystem::OnInput(Engine& engine) {
    // Pointers released last frame are gone; the rest start a new frame.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.state.pressed; });
    for (Pointer& p : pointers_) {
        p.state.positionAtFrameStart = p.state.position;
        p.state.pressedThisFrame = p.state.releasedThisFrame = false;
        p.movedThisFrame = false;
    }
    StepGestures(engine.time().unscaledDeltaTime());

    // Clearing the flag forces a new search, and setting it afterwards makes the rays of this
    // frame reuse the result.
    cameraLooked_ = false;
    SceneCamera(engine);
    cameraLooked_ = true;

    InterfaceLayer* layer = engine.GetSystem<InterfaceLayer>();
    std::vector<PointerEvent> events;
    events.swap(queue_);  // whatever handlers push now waits for the next frame
    for (const PointerEvent& e : events) {
        if (tap_)
            tap_->OnPointer(e);
        Dispatch(engine, layer, e);
    }

    // A held pointer also notices colliders that move under it.
    for (Pointer& p : pointers_) {
        // Pointers that were pressed or moved this frame have already been tested against the
        // scene, and those over the interface do not touch it.
        if (!p.state.pressed || p.state.overInterface || p.movedThisFrame ||
            p.state.pressedThisFrame)
            continue;
        HoverAt(engine, p, p.state.position, {p.state.id, PointerPhase::Move, p.state.position});
    }

    keysThisFrame_.clear();
    // The swap leaves keyQueue_ empty, so keys pushed by a handler wait for the next frame, while
    // keysThisFrame_ stays filled until the next OnInput.
    keysThisFrame_.swap(keyQueue_);
    if (tap_)
        for (const KeyEvent& k : keysThisFrame_)
            tap_->OnKey(k);
    if (layer)
        for (const KeyEvent& k : keysThisFrame_)
            layer->HandleKey(engine, k);

    cameraLooked_ = false;
}

void InputSystem::Dispatch(Engine& engine, InterfaceLayer* layer, const PointerEvent& event) {
    Pointer* p = Find(event.pointerId);
    switch (event.phase) {
        case PointerPhase::Down: {
            if (p && p->state.pressed) {  // a repeated press is a move of the held pointer
                Dispatch(engine, layer, {event.pointerId, PointerPhase::Move, event.position});
                return;
            }
            if (!p) {
                pointers_.push_back({});
                p = &pointers_.back();
                p->state.id = event.pointerId;
                p->state.positionAtFrameStart = event.position;
            }
            // An entry released earlier in the same frame is reused here, so a quick second press
            // keeps its positionAtFrameStart.
            p->state.position = p->state.pressPosition = event.position;
            p->state.pressed = p->state.pressedThisFrame = true;
            p->state.releasedThisFrame = false;
            // This answer settles the whole press: later moves and the release follow it, even if
            // the pointer slides off the interface or onto it.
            p->state.overInterface = layer && layer->HandlePointer(engine, event);
            if (!p->state.overInterface)
                SceneDown(engine, *p, event);
            return;
        }
        case PointerPhase::Move: {
            if (!p)
                return;
            const Vec2 from = p->state.position;
            p->state.position = event.position;
            if (!p->state.pressed)
                return;
            p->movedThisFrame = true;
            if (p->state.overInterface) {
                if (layer)
                    layer->HandlePointer(engine, event);
            } else {
                SceneMove(engine, *p, from, event);
            }
            return;
        }
        case PointerPhase::Up:
        case PointerPhase::Cancel: {
            if (!p || !p->state.pressed)
                return;
            // The release may be further along than the last move, so the remaining stretch is
            // walked first and objects on it still get their Enter and Exit. A Cancel skips this
            // and only ends the press.
            if (event.phase == PointerPhase::Up && p->state.position != event.position &&
                !p->state.overInterface)
                SceneMove(engine, *p, p->state.position,
                          {event.pointerId, PointerPhase::Move, event.position});
            p->state.position = event.position;
            p->state.pressed = false;
            p->state.releasedThisFrame = true;
            if (p->state.overInterface) {
                if (layer)
                    layer->HandlePointer(engine, event);
            } else {
                SceneUp(engine, *p, event);
            }
            return;
        }
    }
}

void InputSystem::SceneDown(Engine& engine, Pointer& p, const PointerEvent& event) {
    GameObject* target = ListenerObjectAt(engine, event.position);
    // Both references are stored before any listener runs. OnPointerDown then reads pressedOn
    // afresh, so it is not sent to an object that OnPointerEnter destroyed.
    p.hovered = Ref<GameObject>(target);
    p.pressedOn = Ref<GameObject>(target);
    Send(target, &PointerListener::OnPointerEnter, event);
    Send(p.pressedOn.Get(), &PointerListener::OnPointerDown, event);
}

void InputSystem::SceneMove(Engine& engine, Pointer& p, Vec2 from, const PointerEvent& event) {
    const Vec2 to = event.position;
    const float length = glm::length(to - from);
    // A fast drag can jump over small objects between two events, so the path is tested at steps
    // no longer than kDragSampleSpacing. A move 2.5 spacings long gives 3 samples, at one third,
    // two thirds and the end. The start is left out as already tested, and a move of zero length
    // still tests its end once.
    const int samples = std::max(1, static_cast<int>(std::ceil(length / kDragSampleSpacing)));
    for (int i = 1; i <= samples; ++i) {
        const Vec2 at = from + (to - from) * (static_cast<float>(i) / static_cast<float>(samples));
        HoverAt(engine, p, at, {event.pointerId, PointerPhase::Move, at});
    }
}

void InputSystem::HoverAt(Engine& engine, Pointer& p, Vec2 position, const PointerEvent& event) {
    GameObject* target = ListenerObjectAt(engine, position);
    // Nothing is sent while the pointer stays on the same object or stays over none, so Enter and
    // Exit come only with a change.
    if (target == p.hovered.Get())
        return;
    Send(p.hovered.Get(), &PointerListener::OnPointerExit, event);
    p.hovered = Ref<GameObject>(target);
    Send(p.hovered.Get(), &PointerListener::OnPointerEnter, event);
}

// Exit goes to the object now under the pointer, but Up goes to the one first pressed, even if the
// pointer has since left it. A Cancel arrives here too, so a pressed listener also gets
// OnPointerUp then.
void InputSystem::SceneUp(Engine&, Pointer& p, const PointerEvent& event) {
    Send(p.hovered.Get(), &PointerListener::OnPointerExit, event);
    p.hovered.Reset();
    Send(p.pressedOn.Get(), &PointerListener::OnPointerUp, event);
    p.pressedOn.Reset();
}

void InputSystem::OnSceneUnloading(Engine& engine, Scene&) {
    // Nothing of the old scene may be called again; held pointers count again from their next
    // press.
    if (InterfaceLayer* layer = engine.GetSystem<InterfaceLayer>())
        for (const Pointer& p : pointers_)
            if (p.state.overInterface)
                layer->ForgetPointer(p.state.id);
    // With the entries gone, Dispatch ignores later moves and releases of pointers still held
    // down. Resetting the camera makes rays miss for the rest of a frame in which the scene is
    // unloaded, since SceneCamera does not search again until that frame's input is done.
    pointers_.clear();
    camera_.Reset();
}

}  // namespace teller
