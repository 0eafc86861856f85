#pragma once
// DemoLevel: the moving part of the shell's demo levels. While game time runs it drives the
// target round a circle (a drag on the EventData area speeds it up or slows it down), counts
// the laps on the in-game bars and praises each stage with a Wow. `_radialBar` picks the radial
// bar the level shows: "simple", "losing" or "arrow".

#include <string>

#include "platform/base/Object.h"
#include "platform/scene/Component.h"

namespace teller {

class EventData;
class InGameUI;
class Wow;

class DemoLevel : public Component {
public:
    TELLER_COMPONENT(DemoLevel)
    void Reflect(Fields& f) override;
    void Construct(Ref<EventData> drag);

protected:
    void Update() override;

private:
    void ShowProgress();

    Ref<InGameUI> _inGameUi;
    Ref<Wow> _wow;
    Ref<GameObject> _target;
    float _radius = 3;
    float _degreesPerSecond = 30;
    float _dragBoost = 20;
    float _lapSeconds = 12;
    float _barInterval = 0.5f;
    std::string _radialBar = "simple";

    Ref<EventData> drag_;
    float angle_ = 0;
    float elapsed_ = 0;
    float sinceBars_ = 0;
    int stage_ = 0;
};

}  // namespace teller
