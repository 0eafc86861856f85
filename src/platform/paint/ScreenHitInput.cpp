/*
 * Turns pointer movement on the screen into paint on surfaces. Each update cuts the path of every
 * pointer that is down or just released into samples and casts a ray for each. Hits in a row on
 * one surface become a line, painted as swept spheres. The last hit of each pointer stays in
 * lastHits_ between updates, so the next piece of the stroke joins on without a gap.
 */
#include "platform/paint/ScreenHitInput.h"

#include <algorithm>
#include <cmath>

#include "platform/di/ComponentRegistry.h"
#include "platform/input/InputSystem.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ScreenHitInput);

namespace {

constexpr int kMaxSamplesPerFrame = 256;

// Looks through the hit object and its children first, then upwards, where the nearest ancestor
// with a surface wins.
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
    // Asked for every sample of a stroke: found in place, without a list.
    const Camera* camera = scene().FindComponentWhere<Camera>(
        [](const Camera& c) { return c.isActiveAndEnabled(); }, false);
    if (!camera)
        return std::nullopt;
    const std::optional<RaycastHit> hit =
        world->RaycastFromScreen(*camera, screenPoint, engine().screen().size(),
                                 static_cast<std::uint32_t>(layerMask), false);
    if (!hit || !hit->gameObject())
        return std::nullopt;
    PaintableSurface* surface = SurfaceOf(*hit->gameObject());
    // A switched-off surface counts as a miss, so it also ends the line being drawn.
    if (!surface || !surface->isActiveAndEnabled())
        return std::nullopt;
    return SurfaceHit{surface, hit->point};
}

// The result adds up what each Paint call changed, so a texel changed by two overlapping segments
// counts twice.
int ScreenHitInput::StrokeAlong(Vec2 from, Vec2 to, int pointerId, bool fresh) {
    const PaintSphere* brush = Brush();
    if (!brush)
        return 0;
    if (fresh)
        std::erase_if(lastHits_, [&](const LastHit& h) { return h.pointerId == pointerId; });
    const float spacing = std::max(sampleSpacing, 1.0f);
    // A path of 100 at spacing 8 gives 13 steps. At least one step keeps the division by steps
    // valid for a pointer at rest; at the upper limit the samples lie further apart instead.
    const int steps = std::clamp(static_cast<int>(std::ceil(glm::length(to - from) / spacing)), 1,
                                 kMaxSamplesPerFrame);
    int changed = 0;
    // Hits in a row on one surface make one line; it is painted as few swept spheres as keep
    // within a fraction of the radius of the points the rays found.
    std::vector<Vec3> line;
    PaintableSurface* lineSurface = nullptr;
    auto paintLine = [&] {
        if (line.empty())
            return;
        const float tolerance = brush->radius * 0.2f;
        std::size_t anchor = 0;
        // Stretches a chord from the anchor as far as the points between stay within tolerance,
        // 0.01 for a radius of 0.05. When point j breaks that, the stroke is painted up to j - 1,
        // which becomes the next anchor, so neighbouring segments share a point.
        for (std::size_t j = 2; j < line.size(); ++j) {
            const Vec3 chord = line[j] - line[anchor];
            const float length2 = glm::dot(chord, chord);
            bool straight = true;
            for (std::size_t k = anchor + 1; k < j && straight; ++k) {
                const float t =
                    length2 > 0
                        ? glm::clamp(glm::dot(line[k] - line[anchor], chord) / length2, 0.0f, 1.0f)
                        : 0.0f;
                straight = glm::length(line[k] - (line[anchor] + chord * t)) <= tolerance;
            }
            if (!straight) {
                changed += lineSurface->Paint(line[anchor], line[j - 1], *brush);
                anchor = j - 1;
            }
        }
        // A line of one point has its anchor as its end too, which paints a single dab.
        changed += lineSurface->Paint(line[anchor], line.back(), *brush);
        line.clear();
    };
    // A pointer already on a surface goes on from where it was; a fresh press starts a dab.
    if (const LastHit* last = Last(pointerId); last && last->surface) {
        line.push_back(last->point);
        lineSurface = last->surface.Get();
    }
    // A continuing stroke skips sample 0, since the stored hit already stands for its start.
    for (int i = fresh ? 0 : 1; i <= steps; ++i) {
        const Vec2 at = from + (to - from) * (static_cast<float>(i) / steps);
        const std::optional<SurfaceHit> hit = HitAt(at);
        if (!hit || hit->surface != lineSurface) {
            // Must run before lineSurface changes, because paintLine paints on whatever it points
            // to.
            paintLine();
            lineSurface = hit ? hit->surface : nullptr;
        }
        if (hit)
            line.push_back(hit->point);
    }
    std::erase_if(lastHits_, [&](const LastHit& h) { return h.pointerId == pointerId; });
    // Saved before paintLine empties the line. A stroke that ends off every surface saves nothing,
    // so Update starts afresh next time.
    if (!line.empty())
        lastHits_.push_back({pointerId, Ref<PaintableSurface>(lineSurface), line.back()});
    paintLine();
    return changed;
}

void ScreenHitInput::Update() {
    const InputSystem* input = engine().GetSystem<InputSystem>();
    if (!input)
        return;
    for (const PointerState& p : input->pointers()) {
        // A pointer released in this frame still paints its last stretch.
        if (p.overInterface || (!p.pressed && !p.releasedThisFrame))
            continue;
        const Vec2 from = p.pressedThisFrame ? p.pressPosition : p.positionAtFrameStart;
        StrokeAlong(from, p.position, p.id, p.pressedThisFrame || !Last(p.id));
    }
    // Pointers that are gone leave no line to join.
    std::erase_if(lastHits_, [&](const LastHit& h) {
        // Dropped only after the strokes above, so the release frame could still join its line.
        const PointerState* s = input->FindPointer(h.pointerId);
        return !s || !s->pressed;
    });
}

}  // namespace teller
