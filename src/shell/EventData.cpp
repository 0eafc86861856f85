#include "shell/EventData.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(EventData);

namespace {

// A movement of zero has no direction; it reads as zero rather than as NaN.
Vec2 UnitOrZero(Vec2 v) {
    const float length = glm::length(v);
    return length > 0 ? v / length : Vec2(0);
}

}  // namespace

void EventData::Reflect(Fields& f) {
    f("DataDelta", DataDelta);
    f("DataNormal", DataNormal);
    f("Speed", Speed);
}

void EventData::OnAreaPress(const UiPointer& p) {
    Data = p;
    DataNormal = UnitOrZero(p.delta);
    DataDelta = DataNormal * Speed;
}

void EventData::OnAreaDrag(const UiPointer& p) {
    Data = p;
    DataNormal = UnitOrZero(p.delta);
    DataDelta = p.delta * Speed;
}

void EventData::Update() {
    const Vec2 change = DataDelta - _last;
    if (glm::dot(change, change) < 1e-10f) {
        DataDelta = Vec2(0);
        DataNormal = Vec2(0);
    }
    _last = DataDelta;
}

}  // namespace teller
