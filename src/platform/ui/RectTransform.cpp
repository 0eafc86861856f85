/*
 * Works out an element's rectangle from its parent's and keeps the Transform's local position in
 * step with it. Refresh climbs through ParentRect towards the root canvas, and RefreshIn then
 * computes each level on the way back down. The dirty flags do not shorten this climb; they are
 * there for the layout pass. Layout results are mutable, so even a const query can move the
 * Transform. Most setters just store a value and mark the element, while SetAnchoredPosition,
 * Place, Stretch and SetScreenPosition also lay it out at once.
 */
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace teller {

TELLER_REGISTER_COMPONENT(RectTransform);

namespace {

// The parent's rectangle in the parent's local units; empty at the origin for a parent that is
// not part of an interface.
Rect ParentRect(const GameObject& object) {
    const GameObject* parent = object.parent();
    if (!parent)
        return {};
    // rect() refreshes the parent first, and that refreshes its own parent, so the whole chain
    // above is current.
    if (const RectTransform* rt = parent->GetComponent<RectTransform>())
        return rt->rect();
    if (const Canvas* c = parent->GetComponent<Canvas>(); c && c->isRoot()) {
        c->Refresh();
        return c->localRect();
    }
    return {};
}

// The 2D part of a transform, inverted; empty when it squashes the plane to a line.
std::optional<Vec2> Inverse2D(const Mat4& m, Vec2 p) {
    const float a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
    const float det = a * d - b * c;
    // A determinant this close to zero means a scale of about zero on some axis; dividing by it
    // would give huge or infinite coordinates.
    if (std::abs(det) < 1e-12f)
        return std::nullopt;
    const Vec2 q = p - Vec2(m[3][0], m[3][1]);
    return Vec2((d * q.x - c * q.y) / det, (-b * q.x + a * q.y) / det);
}

}  // namespace

void RectTransform::Reflect(Fields& f) {
    // Properties, so that a write from a file, a script or the inspector asks for a layout.
    f.Property<Vec2>(
        "anchorMin", [this] { return anchorMin_; }, [this](Vec2 v) { SetAnchorMin(v); });
    f.Property<Vec2>(
        "anchorMax", [this] { return anchorMax_; }, [this](Vec2 v) { SetAnchorMax(v); });
    f.Property<Vec2>(
        "pivot", [this] { return pivot_; }, [this](Vec2 v) { SetPivot(v); });
    // Read as laid out, a move through the Transform taken in; an element never laid out (a
    // template) is left as it is.
    f.Property<Vec2>(
        "anchoredPosition",
        [this] {
            if (laidOut_)
                Refresh();
            return anchoredPosition_;
        },
        [this](Vec2 v) {
            anchoredPosition_ = v;
            MarkLayoutDirty();
        });
    f.Property<Vec2>(
        "sizeDelta", [this] { return sizeDelta_; }, [this](Vec2 v) { SetSizeDelta(v); });
}

void RectTransform::SetAnchorMin(Vec2 v) {
    anchorMin_ = v;
    MarkLayoutDirty();
}

void RectTransform::SetAnchorMax(Vec2 v) {
    anchorMax_ = v;
    MarkLayoutDirty();
}

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    anchorMin_ = min, anchorMax_ = max;
    MarkLayoutDirty();
}

void RectTransform::SetPivot(Vec2 v) {
    pivot_ = v;
    MarkLayoutDirty();
}

void RectTransform::SetSizeDelta(Vec2 v) {
    sizeDelta_ = v;
    MarkLayoutDirty();
}

void RectTransform::MarkLayoutDirty() {
    layoutDirty_ = true;
    // Up to the root canvas; an element already marked has its whole chain marked.
    for (GameObject* o = gameObject().parent(); o; o = o->parent()) {
        if (Canvas* c = o->GetComponent<Canvas>(); c && c->isRoot()) {
            c->belowDirty_ = true;
            return;
        }
        if (RectTransform* rt = o->GetComponent<RectTransform>()) {
            // Stopping here relies on the flag being set all the way up. If it were cleared on a
            // parent but left set on this element, later marks would end here and not reach the
            // canvas.
            if (rt->belowDirty_)
                return;
            rt->belowDirty_ = true;
        }
    }
}

void RectTransform::OnEnable() {
    MarkLayoutDirty();
}

void RectTransform::OnParentChanged() {
    MarkLayoutDirty();
}

void RectTransform::Refresh() const {
    const GameObject& object = gameObject();
    // An element on the root canvas's own object takes the canvas's rectangle; its anchors, pivot
    // and sizeDelta play no part.
    if (const Canvas* c = object.GetComponent<Canvas>(); c && c->isRoot()) {
        c->Refresh();
        rect_ = c->localRect();
        return;
    }
    RefreshIn(ParentRect(object));
}

void RectTransform::RefreshIn(const Rect& parent) const {
    Transform& t = transform();
    // For a parent 800 wide, anchors 0.25 and 0.75 with sizeDelta -20 give 0.5 * 800 - 20 = 380.
    const Vec2 size = (anchorMax_ - anchorMin_) * parent.size + sizeDelta_;
    // The pivot picks the point between the two anchors. With parent.min.x -400, width 800,
    // anchors 0.25 and 0.75 and pivot 0.5, it is -400 + 800 * 0.5 = 0.
    const Vec2 anchorPoint =
        parent.min + parent.size * (anchorMin_ + (anchorMax_ - anchorMin_) * pivot_);
    const Vec3 local = t.localPosition();
    const Vec2 localXY{local.x, local.y};
    if (laidOut_ && t.parent() == lastParent_) {
        // A position other than the one last written was set by someone else. It is measured from
        // the old anchor point, since it was set against that layout; using the new one would mix
        // a parent resize into the offset.
        if (localXY != lastLocal_)
            anchoredPosition_ = localXY - lastAnchorPoint_;
    } else if (laidOut_ || localXY != Vec2(0)) {
        // The old anchor point means nothing under a new parent or before a first layout, so the
        // position found is measured from the new one and the element stays where it is.
        anchoredPosition_ = localXY - anchorPoint;
    }
    const Vec2 target = anchorPoint + anchoredPosition_;
    // The Transform is written only when the place changes, and z is passed through, as layout
    // works in the plane.
    if (target != localXY)
        t.SetLocalPosition({target.x, target.y, local.z});
    lastLocal_ = target;
    lastAnchorPoint_ = anchorPoint;
    lastParent_ = t.parent();
    laidOut_ = true;
    rect_ = {-pivot_ * size, size};
}

Vec2 RectTransform::anchoredPosition() const {
    Refresh();
    return anchoredPosition_;
}

void RectTransform::SetAnchoredPosition(Vec2 v) {
    // Without this, the next Refresh would still see the foreign move and overwrite v with an
    // offset derived from it.
    Refresh();  // take in any move made through the Transform first
    anchoredPosition_ = v;
    Refresh();
    MarkLayoutDirty();
}

void RectTransform::Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition, Vec2 pivot) {
    // The fields are written directly, so that the parents are walked for marking just once, in
    // SetAnchoredPosition.
    anchorMin_ = anchorMax_ = anchor;
    sizeDelta_ = size;
    pivot_ = pivot;
    SetAnchoredPosition(anchoredPosition);
}

void RectTransform::Stretch() {
    anchorMin_ = Vec2(0);
    anchorMax_ = Vec2(1);
    sizeDelta_ = Vec2(0);
    SetAnchoredPosition(Vec2(0));
}

Rect RectTransform::rect() const {
    Refresh();
    return rect_;
}

Canvas* RectTransform::canvas() const {
    return RootCanvasOf(gameObject());
}

Mat4 RectTransform::LocalToScreen() const {
    Refresh();
    return transform().LocalToWorld();
}

std::array<Vec2, 4> RectTransform::ScreenCorners() const {
    // rect() comes before the matrix is read, because its refresh may move the Transform.
    const Rect r = rect();
    const Mat4 m = transform().LocalToWorld();
    const Vec2 lo = r.min, hi = r.max();
    auto at = [&](Vec2 p) { return Vec2(m * Vec4(p, 0, 1)); };
    return {at(lo), at({lo.x, hi.y}), at(hi), at({hi.x, lo.y})};
}

Rect RectTransform::ScreenRect() const {
    const auto corners = ScreenCorners();
    Vec2 lo = corners[0], hi = corners[0];
    // All four corners are compared, since under a rotation or a negative scale corners[0] need
    // not be the lowest.
    for (const Vec2& c : corners)
        lo = glm::min(lo, c), hi = glm::max(hi, c);
    return Rect::FromMinMax(lo, hi);
}

Rect RectTransform::CanvasRect() const {
    const Rect r = ScreenRect();
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1;
    return {r.min / s, r.size / s};
}

Vec2 RectTransform::ScreenCenter() const {
    const Rect r = rect();
    return Vec2(transform().LocalToWorld() * Vec4(r.center(), 0, 1));
}

Vec2 RectTransform::scaleOnScreen() const {
    Refresh();
    const Vec3 lossy = transform().lossyScale();
    const Canvas* c = canvas();
    const float s = c ? c->scaleFactor() : 1;
    return Vec2(lossy.x, lossy.y) / s;
}

std::optional<Vec2> RectTransform::ScreenToLocalPoint(Vec2 pixels) const {
    return Inverse2D(LocalToScreen(), pixels);
}

bool RectTransform::ContainsScreenPoint(Vec2 pixels) const {
    const std::optional<Vec2> local = ScreenToLocalPoint(pixels);
    // rect_ is current here because ScreenToLocalPoint has refreshed it through LocalToScreen. An
    // element squashed to a line has no local point and so contains nothing.
    return local && rect_.Contains(*local);
}

void RectTransform::SetScreenPosition(Vec2 pixels) {
    Refresh();
    const Transform* parent = transform().parent();
    // The pivot's local position is expressed in the parent's space, so the point goes through the
    // parent's matrix, not the element's own. Without a parent, pixels are used as they are.
    const std::optional<Vec2> local =
        parent ? Inverse2D(parent->LocalToWorld(), pixels) : std::optional<Vec2>(pixels);
    if (!local)
        return;
    // The Refresh above brought lastAnchorPoint_ up to date and took in foreign moves, so the next
    // one applies this offset instead of replacing it.
    anchoredPosition_ = *local - lastAnchorPoint_;
    Refresh();
    MarkLayoutDirty();
}

}  // namespace teller
