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

    Ref<InGameUI> inGameUi_;
    Ref<Wow> wow_;
    Ref<GameObject> target_;
    float radius_ = 3;
    float degreesPerSecond_ = 30;
    float dragBoost_ = 20;
    float lapSeconds_ = 12;
    float barInterval_ = 0.5f;
    std::string radialBar_ = "simple";

    Ref<EventData> drag_;
    float angle_ = 0;
    float elapsed_ = 0;
    float sinceBars_ = 0;
    int stage_ = 0;
};

}  // namespace teller
