#pragma once
// RectTransform: where an interface element sits and how big it is, relative to its parent.
//
// The parent's rectangle (another RectTransform, or the canvas) is the frame. anchorMin and
// anchorMax are fractions of it (0,0 = its lower-left, 1,1 = its upper-right): equal anchors pin
// the element to a point of the parent, different ones stretch it with the parent. sizeDelta is
// the size beyond what the anchors span (with equal anchors, simply the size). pivot is the
// element's own fixed point (0.5, 0.5 = centre); anchoredPosition is where the pivot sits,
// measured from the anchor point. All values are canvas units.
//
// The element's Transform carries the result: its local position is kept at the pivot's place
// (so position tweens and SetPosition move the element, and anchoredPosition follows), its local
// scale is the element's scale (tweening it grows or shrinks the element around its pivot), and
// a rotation about z turns it. When the parent's rectangle changes, as on a screen resize, the
// element keeps its anchoredPosition. Author the place with anchoredPosition, not with the
// Transform's position: a Transform position other than zero found at the first layout (a copy
// spawned at a place) wins over the authored anchoredPosition, as does a change of parent.
//
// Layout is lazy: every query brings the element and its parents up to date, and the interface
// system's layout pass, once per frame before drawing, lays out only what changed: an element
// whose size, anchors, pivot or position was set (by code or through its fields), that was
// enabled or moved to another parent, with everything under it; every element of a canvas whose
// size changed. A move through the Transform (a tween) needs no pass: the element's rectangle and
// its children's places do not depend on it, and the next layout or query takes it in.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace teller {

class Canvas;

class RectTransform : public Component {
public:
    TELLER_COMPONENT(RectTransform)
    void Reflect(Fields& f) override;

    Vec2 anchorMin() const { return anchorMin_; }
    Vec2 anchorMax() const { return anchorMax_; }
    Vec2 pivot() const { return pivot_; }
    Vec2 sizeDelta() const { return sizeDelta_; }
    Vec2 anchoredPosition() const;
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetSizeDelta(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    // Shorthand for a pinned element: both anchors at `anchor`, this size, this place.
    void Place(Vec2 anchor, Vec2 size, Vec2 anchoredPosition, Vec2 pivot = {0.5f, 0.5f});
    // Stretched over the whole parent, with no margins.
    void Stretch();

    // The element's rectangle in its own local units (canvas units before its own scale), around
    // the pivot: min = -pivot * size.
    Rect rect() const;
    Vec2 size() const { return rect().size; }

    // The root canvas it belongs to, or null.
    Canvas* canvas() const;
    // Local units to screen pixels (the Transform's local-to-world, canvas included).
    Mat4 LocalToScreen() const;
    // The four corners on screen: lower-left, upper-left, upper-right, lower-right.
    std::array<Vec2, 4> ScreenCorners() const;
    // Axis-aligned bounds on screen, in pixels; and the same in canvas units.
    Rect ScreenRect() const;
    Rect CanvasRect() const;
    Vec2 ScreenCenter() const;
    // How much larger than authored the element shows, its own and its parents' scales together
    // (the canvas's scale left out); near zero for an element scaled away.
    Vec2 scaleOnScreen() const;
    bool ContainsScreenPoint(Vec2 pixels) const;
    std::optional<Vec2> ScreenToLocalPoint(Vec2 pixels) const;
    // Moves the element so that its pivot is at a screen point.
    void SetScreenPosition(Vec2 pixels);

    // Brings this element (and the parents it depends on) up to date.
    void Refresh() const;
    // The same in a parent rectangle that is up to date already, for the layout pass that walks
    // down the tree (an element under a root canvas, not the canvas's own).
    void RefreshIn(const Rect& parent) const;
    const Rect& laidOutRect() const { return rect_; }

    // Asks the next layout pass to lay out this element and everything under it.
    void MarkLayoutDirty();
    // How many times the layout pass has laid this element out, to check what a change costs.
    std::uint64_t layoutPasses() const { return layoutPasses_; }

protected:
    void OnEnable() override;
    void OnParentChanged() override;

private:
    friend class UiSystem;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 sizeDelta_{100, 100};
    mutable Vec2 anchoredPosition_{0};

    // What the last layout wrote, to tell moves made by others.
    mutable Vec2 lastLocal_{0};
    mutable Vec2 lastAnchorPoint_{0};
    mutable const Transform* lastParent_ = nullptr;
    mutable bool laidOut_ = false;
    mutable Rect rect_;

    // Layout pass book-keeping: this element's subtree wants laying out; some element below it
    // does (set on every element above a marked one, up to the canvas).
    bool layoutDirty_ = true;
    bool belowDirty_ = false;
    std::uint64_t layoutPasses_ = 0;
};

}  // namespace teller
