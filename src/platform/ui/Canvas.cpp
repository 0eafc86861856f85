/*
 * Fits a reference layout to the screen and drives the root canvas's transform to match. Scale,
 * size and local rectangle are computed afresh from the screen size at each call, and Refresh
 * writes them to the transform for root canvases only.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/RectTransform.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Canvas);

void Canvas::Reflect(Fields& f) {
    f("sortOrder", sortOrder);
    f("referenceResolution", referenceResolution);
}

// The smaller ratio wins: a 2160 × 2880 screen with a 1080 × 1920 reference gives min(2, 1.5) =
// 1.5, and so a canvas of 1440 × 1920 units. An empty screen or reference gives 1, which keeps the
// divisions by the scale defined.
float Canvas::ScaleFor(Vec2 screenSize, Vec2 reference) {
    if (reference.x <= 0 || reference.y <= 0)
        return 1;
    const float s = std::min(screenSize.x / reference.x, screenSize.y / reference.y);
    return s > 0 ? s : 1;
}

Vec2 Canvas::screenSize() const {
    const Scene* scene = gameObject().scene();
    if (scene && scene->engine())
        return scene->engine()->screen().size();
    return referenceResolution;
}

float Canvas::scaleFactor() const {
    return ScaleFor(screenSize(), referenceResolution);
}

Vec2 Canvas::size() const {
    return screenSize() / scaleFactor();
}

Rect Canvas::localRect() const {
    const Vec2 s = size();
    return {-s * 0.5f, s};
}

bool Canvas::isRoot() const {
    for (const GameObject* p = gameObject().parent(); p; p = p->parent())
        if (p->GetComponent<Canvas>())
            return false;
    return true;
}

void Canvas::Refresh() const {
    if (!isRoot())
        return;
    Transform& t = transform();
    const Vec2 screen = screenSize();
    const float s = scaleFactor();
    const Vec3 position{screen.x * 0.5f, screen.y * 0.5f, 0};
    const Vec3 scale{s, s, 1};
    // Each part is compared first, so an unchanged screen causes no transform writes.
    if (t.localPosition() != position)
        t.SetLocalPosition(position);
    if (t.localScale() != scale)
        t.SetLocalScale(scale);
    if (t.localRotation() != math::kIdentity)
        t.SetLocalRotation(math::kIdentity);
}

void Canvas::OnParentChanged() {
    // Moving may change which canvas is the root, so the remembered layout area no longer counts.
    laidOut_ = false;
    gameObject().ForEachInTree([](GameObject& o) {
        if (RectTransform* rt = o.GetComponent<RectTransform>())
            rt->MarkLayoutDirty();
    });
}

Canvas* RootCanvasOf(const GameObject& object) {
    Canvas* found = nullptr;
    for (const GameObject* o = &object; o; o = o->parent())
        if (Canvas* c = o->GetComponent<Canvas>())
            found = c;
    return found;
}

}  // namespace teller
