#pragma once
// ScreenHitInput: turns pressed pointers into brush strokes on paintable surfaces.
//
// Each frame, for every pointer pressed on the scene (not on the on-screen interface), it casts
// rays from the scene's camera through the physics world along the path the pointer took this
// frame, `sampleSpacing` pixels apart, so a fast swipe paints a continuous line. A ray that hits
// a solid collider whose object (or a child of it, or a parent) has a PaintableSurface paints
// the PaintSphere on this object from the previous hit to this one; a ray that misses, or hits
// another surface, starts the line again. Triggers are looked through.
//
// Switching the object (or this component) off stops painting at once.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"

namespace teller {

class PaintSphere;
class PaintableSurface;

class ScreenHitInput : public Component {
public:
    TELLER_COMPONENT(ScreenHitInput)

    Ref<PaintSphere> sphere;  // empty: the PaintSphere on this object
    float sampleSpacing = 6;  // pixels between two rays along a drag
    int layerMask = -1;       // the layers the rays hit (bits), all by default

    void Reflect(Fields& f) override;

    // Paints along a pointer's path from `from` to `to` (screen pixels, origin bottom-left).
    // `fresh`: the pointer went down at `from`, so no earlier hit joins it. Returns texels changed.
    int StrokeAlong(Vec2 from, Vec2 to, int pointerId, bool fresh);

    // Where the ray through a screen point meets a paintable surface, if it does.
    struct SurfaceHit {
        PaintableSurface* surface = nullptr;
        Vec3 point{0};
    };
    std::optional<SurfaceHit> HitAt(Vec2 screenPoint) const;
    // A pressed pointer's last ray is on a surface: a stroke is going on.
    bool isStroking() const { return !lastHits_.empty(); }

protected:
    void Update() override;
    void OnDisable() override { lastHits_.clear(); }

private:
    struct LastHit {
        int pointerId;
        Ref<PaintableSurface> surface;
        Vec3 point;
    };
    PaintSphere* Brush() const;
    LastHit* Last(int pointerId);

    std::vector<LastHit> lastHits_;
};

}  // namespace teller
