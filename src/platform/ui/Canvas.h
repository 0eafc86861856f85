#pragma once
// Canvas: the root of an on-screen interface, laid out in reference units and scaled to the screen.
//
// Elements under a canvas are placed in canvas units: the reference resolution (1080 × 1920 by
// default) is what a layout is authored for. The canvas scales it to the screen by the smaller of
// the two factors, screen width / reference width and screen height / reference height, so the
// whole reference layout always fits on screen and keeps its proportions; on a screen of another
// shape the canvas grows along the other axis (a wider screen gives a wider canvas), and anchors
// decide where elements go in the extra room.
//
// The canvas drives its own object's transform so that world coordinates under it are screen
// pixels (origin bottom-left, y up): position = screen centre, scale = scaleFactor. Put canvases
// at the top level of the scene. Several canvases draw in order of `sortOrder` (higher on top;
// equal ones in scene order); a canvas under another canvas is just a group of the outer one.

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/Rect.h"

namespace teller {

class Canvas : public Component {
public:
    TELLER_COMPONENT(Canvas)
    int sortOrder = 0;
    Vec2 referenceResolution{1080, 1920};

    void Reflect(Fields& f) override;

    // Pixels per canvas unit.
    static float ScaleFor(Vec2 screenSize, Vec2 referenceResolution);
    float scaleFactor() const;
    Vec2 screenSize() const;  // the engine's screen; the reference size outside an engine
    Vec2 size() const;        // in canvas units: screenSize / scaleFactor
    // The canvas area in its own local units: centred on its pivot, like any element.
    Rect localRect() const;
    // Not nested in another canvas; only root canvases draw and sort on their own.
    bool isRoot() const;

    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / scaleFactor(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * scaleFactor(); }

    // Puts its object where the screen is. Called by the layout; cheap when nothing changed.
    void Refresh() const;

protected:
    // Put into another canvas or out of one: everything in it is laid out at the next pass.
    void OnParentChanged() override;

private:
    friend class RectTransform;
    friend class UiSystem;
    // Layout pass book-keeping: an element under it wants laying out; the area it was last laid
    // out in (all of it is laid out again when that changes).
    bool belowDirty_ = false;
    bool laidOut_ = false;
    Rect laidOutRect_;
};

// The root canvas above (or on) an object, or null.
Canvas* RootCanvasOf(const GameObject& object);

}  // namespace teller
