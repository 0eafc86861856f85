#pragma once
// EventData: turns drags on an interface area into a scaled drag vector. DataDelta is the last
// drag's movement times Speed, DataNormal its direction; both fall back to zero in the frame
// after one in which they did not change, so a finger held still reads zero. Nothing in the
// game reads it; a level that steers by dragging does.

#include "platform/base/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/DragArea.h"

namespace teller {

class EventData : public Component, public DragArea {
public:
    TELLER_COMPONENT(EventData)
    void Reflect(Fields& f) override;

    Vec2 DataDelta{0};
    Vec2 DataNormal{0};
    UiPointer Data;
    float Speed = 0.2f;

protected:
    void OnAreaPress(const UiPointer& p) override;
    void OnAreaDrag(const UiPointer& p) override;
    void Update() override;
    void OnDisable() override { Let(); }

private:
    Vec2 _last{0};
};

}  // namespace teller
