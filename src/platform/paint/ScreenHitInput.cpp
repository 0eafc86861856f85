#include "platform/paint/ScreenHitInput.h"

#include <algorithm>
#include <cmath>

#include "platform/di/ComponentRegistry.h"
#include "platform/input/InputSystem.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/world/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ScreenHitInput);

namespace {

constexpr int kMaxSamplesPerFrame = 256;

PaintableSurface* SurfaceOf(GameObject& hit) {
    if (auto* s = hit.GetComponentInChildren<PaintableSurface>())
        return s;
    for (GameObject* o = hit.parent(); o; o = o->parent())
        if (auto* s = o->GetComponent<PaintableSurface>())
            return s;
    return nullptr;
}

}  // namespace

void ScreenHitInput::Reflect(Fields& f) {
    f("sphere", sphere);
    f("sampleSpacing", sampleSpacing);
    f("layerMask", layerMask);
}

PaintSphere* ScreenHitInput::Brush() const {
    if (sphere)
        return sphere.Get();
    return gameObject().GetComponent<PaintSphere>();
}

ScreenHitInput::LastHit* ScreenHitInput::Last(int pointerId) {
    for (LastHit& h : lastHits_)
        if (h.pointerId == pointerId)
            return &h;
    return nullptr;
}

std::optional<ScreenHitInput::SurfaceHit> ScreenHitInput::HitAt(Vec2 screenPoint) const {
    const PhysicsWorld* world = engine().GetSystem<PhysicsWorld>();
    if (!world)
        return std::nullopt;
    const Camera* camera = nullptr;
    for (Camera* c : scene().FindComponents<Camera>(false))
        if (c->isActiveAndEnabled()) {
            camera = c;
            break;
        }
    if (!camera)
        return std::nullopt;
    const std::optional<RaycastHit> hit =
        world->RaycastFromScreen(*camera, screenPoint, engine().screen().size(),
                                 static_cast<std::uint32_t>(layerMask), false);
    if (!hit || !hit->gameObject())
        return std::nullopt;
    PaintableSurface* surface = SurfaceOf(*hit->gameObject());
    if (!surface || !surface->isActiveAndEnabled())
        return std::nullopt;
    return SurfaceHit{surface, hit->point};
}

int ScreenHitInput::StrokeAlong(Vec2 from, Vec2 to, int pointerId, bool fresh) {
    const PaintSphere* brush = Brush();
    if (!brush)
        return 0;
    if (fresh)
        std::erase_if(lastHits_, [&](const LastHit& h) { return h.pointerId == pointerId; });
    const float spacing = std::max(sampleSpacing, 1.0f);
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(to - from) / spacing)), 1,
                                 kMaxSamplesPerFrame);
    int changed = 0;
    // The first sample of a fresh press is its own dab; later ones join the hit before them.
    for (int i = fresh ? 0 : 1; i <= steps; ++i) {
        const Vec2 at = from + (to - from) * (static_cast<float>(i) / steps);
        const std::optional<SurfaceHit> hit = HitAt(at);
        LastHit* last = Last(pointerId);
        if (!hit) {
            if (last)
                std::erase_if(lastHits_,
                              [&](const LastHit& h) { return h.pointerId == pointerId; });
            continue;
        }
        const bool joins = last && last->surface.Get() == hit->surface;
        changed += hit->surface->Paint(joins ? last->point : hit->point, hit->point, *brush);
        if (last) {
            last->surface = Ref<PaintableSurface>(hit->surface);
            last->point = hit->point;
        } else {
            lastHits_.push_back({pointerId, Ref<PaintableSurface>(hit->surface), hit->point});
        }
    }
    return changed;
}

void ScreenHitInput::Update() {
    const InputSystem* input = engine().GetSystem<InputSystem>();
    if (!input)
        return;
    for (const PointerState& p : input->pointers()) {
        if (p.overInterface || (!p.pressed && !p.releasedThisFrame))
            continue;
        const Vec2 from = p.pressedThisFrame ? p.pressPosition : p.positionAtFrameStart;
        StrokeAlong(from, p.position, p.id, p.pressedThisFrame || !Last(p.id));
    }
    // Pointers that are gone leave no line to join.
    std::erase_if(lastHits_, [&](const LastHit& h) {
        const PointerState* s = input->FindPointer(h.pointerId);
        return !s || !s->pressed;
    });
}

}  // namespace teller
