/*
 * Decides which interface element a pointer or key reaches, and keeps layout and drawing current.
 * Pick does the hit test for both HandlePointer and HandleKey, so a key click obeys the same
 * covering rules as a tap. A press stores a Capture in captures_, and later events with that
 * pointer id go to the captured handler until a release, a cancel, ForgetPointer or a scene unload
 * removes it. OnLateUpdate lays out changed canvases, and OnRender rebuilds the renderer's
 * interface list from the scene.
 */
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawOrder.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/InterfaceDrawing.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiPointerHandler.h"

namespace teller {

namespace {

// One thin axis is enough: a scale of (1, 0.005) counts as scaled away. The sign is ignored, so an
// element mirrored with -1 still catches presses.
bool ScaledAway(const RectTransform& rt) {
    const Vec2 s = rt.scaleOnScreen();
    return std::abs(s.x) < UiSystem::kMinScale || std::abs(s.y) < UiSystem::kMinScale;
}

bool CatchesAt(const GameObject& object, Vec2 point) {
    const RectTransform* rt = object.GetComponent<RectTransform>();
    if (!rt)
        return false;
    bool catches = false;
    for (const auto& c : object.components()) {
        if (const auto* g = ComponentCast<Graphic>(c.get()); g && g->catchesPointers())
            catches = true;
        if (const auto* h = ComponentCast<UiPointerHandler>(c.get());
            h && h->catchesInOwnRect() && c->isActiveAndEnabled())
            catches = true;
    }
    return catches && !ScaledAway(*rt) && rt->ContainsScreenPoint(point);
}

// Climbs from the hit object to the canvas's own object, that one included, and stops there, so a
// handler above the canvas gets nothing. The result is a Component rather than a UiPointerHandler
// so that a Capture can hold it in a Ref.
Component* HandlerFor(GameObject& object, const GameObject& canvasObject) {
    for (GameObject* o = &object; o; o = o->parent()) {
        for (const auto& c : o->components())
            if (c->isActiveAndEnabled() && ComponentCast<UiPointerHandler>(c.get()))
                return c.get();
        if (o == &canvasObject)
            break;
    }
    return nullptr;
}

}  // namespace

// Walks the draw order backwards, because what is drawn last lies on top. The first element that
// catches the point ends the search even when it has no handler, which is how a plain panel blocks
// what is under it.
std::optional<UiSystem::Hit> UiSystem::Pick(const Scene& scene, Vec2 point) {
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(scene);
    std::vector<GameObject*> objects;
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        objects.clear();
        CollectDrawOrder(**c, objects);
        for (auto o = objects.rbegin(); o != objects.rend(); ++o)
            if (CatchesAt(**o, point))
                return Hit{*o, HandlerFor(**o, (*c)->gameObject())};
    }
    return std::nullopt;
}

void UiSystem::LayoutAll(const Scene& scene) {
    // Down each tree with the parent's rectangle in hand, into the subtrees that changed only.
    struct Walk {
        // `all`: the parent was laid out, so everything under it is.
        static void Children(const GameObject& object, const Rect& rect, bool all) {
            for (const auto& child : object.children()) {
                RectTransform* rt = child->GetComponent<RectTransform>();
                if (!rt) {
                    // A plain object between elements: its elements see an empty parent.
                    Children(*child, Rect{}, all);
                    continue;
                }
                const bool self = all || rt->layoutDirty_;
                const bool below = rt->belowDirty_;
                // Both marks are copied before they are cleared, since the descent below still
                // depends on them.
                rt->layoutDirty_ = rt->belowDirty_ = false;
                if (self) {
                    rt->RefreshIn(rect);
                    ++rt->layoutPasses_;
                }
                // An element marked only below keeps its rectangle and passes it down with `all`
                // false, so children without a mark are skipped. If it was laid out itself, `all`
                // becomes true and its whole subtree follows.
                if (self || below)
                    Children(*child, rt->laidOutRect(), self);
            }
        }
    };
    scene.ForEachComponent<Canvas>([](Canvas& c) {
        if (!c.isRoot())
            return;
        c.Refresh();
        const Rect area = c.localRect();
        // The first pass or a changed canvas area relays everything; otherwise the walk happens
        // only if something below is marked.
        const bool all = !c.laidOut_ || area != c.laidOutRect_;
        if (!all && !c.belowDirty_)
            return;
        c.laidOut_ = true;
        c.laidOutRect_ = area;
        c.belowDirty_ = false;
        if (RectTransform* rt = c.gameObject().GetComponent<RectTransform>()) {
            rt->Refresh();
            rt->layoutDirty_ = rt->belowDirty_ = false;
        }
        Walk::Children(c.gameObject(), area, all);
    });
}

bool UiSystem::HandlePointer(Engine& engine, const PointerEvent& event) {
    Scene* scene = engine.activeScene();
    if (!scene)
        return false;
    if (event.phase == PointerPhase::Down) {
        const std::optional<Hit> hit = Pick(*scene, event.position);
        if (!hit)
            return false;
        // Dropping an older capture with this id keeps one capture per pointer, which the single
        // find_if below relies on.
        std::erase_if(captures_, [&](const Capture& c) { return c.pointerId == event.pointerId; });
        captures_.push_back(
            {event.pointerId, Ref<Component>(hit->handler), event.position, event.position});
        if (auto* h = ComponentCast<UiPointerHandler>(hit->handler))
            h->OnUiPointerDown({event.pointerId, event.position, event.position, Vec2(0), true});
        return true;
    }

    const auto it = std::find_if(captures_.begin(), captures_.end(),
                                 [&](const Capture& c) { return c.pointerId == event.pointerId; });
    if (it == captures_.end())
        return true;
    // Copied because the erase destroys the entry and the handler's code may change captures_. The
    // copy still has the previous lastPosition: after a press at (100, 100) and a move to (110,
    // 100), a move to (115, 100) gives a delta of (5, 0) while pressPosition stays (100, 100).
    const Capture capture = *it;
    it->lastPosition = event.position;
    const bool ends = event.phase == PointerPhase::Up || event.phase == PointerPhase::Cancel;
    if (ends)
        captures_.erase(it);

    Component* handler = capture.handler.Get();
    if (!handler || !handler->isActiveAndEnabled())
        return true;
    // A cancelled pointer is over nothing, so it clicks nothing.
    const std::optional<Hit> now =
        event.phase == PointerPhase::Cancel ? std::nullopt : Pick(*scene, event.position);
    const UiPointer pointer{event.pointerId, event.position, capture.pressPosition,
                            event.position - capture.lastPosition, now && now->handler == handler};
    // Needs no null check: captured handlers come from HandlerFor, which returns only components
    // that pass this cast.
    auto* h = ComponentCast<UiPointerHandler>(handler);
    if (event.phase == PointerPhase::Move)
        h->OnUiPointerMove(pointer);
    else
        h->OnUiPointerUp(pointer);
    return true;
}

bool UiSystem::HandleKey(Engine& engine, const KeyEvent& event) {
    const Scene* scene = engine.activeScene();
    if (!scene || event.key.empty())
        return false;
    const std::vector<Canvas*> canvases = CanvasesInDrawOrder(*scene);
    std::vector<GameObject*> objects;
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        objects.clear();
        CollectDrawOrder(**c, objects);
        for (auto o = objects.rbegin(); o != objects.rend(); ++o) {
            for (Button* b : (*o)->GetComponents<Button>()) {
                if (!b->isActiveAndEnabled() || !b->interactable ||
                    !KeyEvent::Same(b->key, event.key))
                    continue;
                // Only a button the player could tap: a tap at its centre would reach it.
                const RectTransform* rt = (*o)->GetComponent<RectTransform>();
                if (!rt)
                    continue;
                const std::optional<Hit> hit = Pick(*scene, rt->ScreenCenter());
                // A cover with another handler, or with none, makes the hit differ from this
                // button, and the search goes on to other buttons bound to the key.
                if (!hit || hit->handler != b)
                    continue;
                b->OnKey();
                return true;
            }
        }
    }
    return false;
}

// The handler is not told; it simply receives no further events from this pointer.
void UiSystem::ForgetPointer(int pointerId) {
    std::erase_if(captures_, [&](const Capture& c) { return c.pointerId == pointerId; });
}

void UiSystem::OnLateUpdate(Engine& engine) {
    if (const Scene* scene = engine.activeScene())
        LayoutAll(*scene);
}

namespace {

// The pictures of the images a scene read ahead starts with, for the renderer's warm-up.
void GatherPictures(const std::vector<std::unique_ptr<GameObject>>& roots, RenderList& ahead) {
    auto visit = [&](const GameObject& o) {
        for (const Image* image : o.GetComponents<Image>()) {
            const Sprite* picture = image->sprite.Get();
            // Each path is listed once, so ten images sharing an atlas ask for one picture.
            if (image->enabled() && picture && !picture->texture.empty() &&
                std::find(ahead.pictures.begin(), ahead.pictures.end(), picture->texture) ==
                    ahead.pictures.end())
                ahead.pictures.push_back(picture->texture);
        }
    };
    for (const auto& root : roots)
        root->ForEachActiveSelfInTree(visit);
}

}  // namespace

void UiSystem::OnRender(Engine& engine) {
    const Scene* scene = engine.activeScene();
    Renderer* renderer = engine.GetSystem<Renderer>();
    // Compared by address so that the gatherer is added once per renderer instead of on each
    // frame.
    if (renderer && gathersFor_ != renderer) {
        gathersFor_ = renderer;
        renderer->AddAheadGatherer(GatherPictures);
    }
    if (!scene || !renderer || !renderer->gathers())
        return;
    renderer->interfaceList().Clear();
    UiDrawContext context(engine, *renderer, renderer->interfaceList());
    DrawInterface(*scene, context);
}

// The captured handlers belong to the scene being left. A finger still held down reaches no
// handler in the next scene until it presses again.
void UiSystem::OnSceneUnloading(Engine&, Scene&) {
    captures_.clear();
}

}  // namespace teller
