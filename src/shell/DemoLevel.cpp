#include "shell/DemoLevel.h"

#include <cmath>

#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "shell/EventData.h"
#include "shell/InGameUI.h"
#include "shell/Wow.h"

namespace teller {

TELLER_REGISTER_COMPONENT(DemoLevel);

void DemoLevel::Reflect(Fields& f) {
    f("_inGameUi", _inGameUi);
    f("_wow", _wow);
    f("_target", _target);
    f("_radius", _radius);
    f("_degreesPerSecond", _degreesPerSecond);
    f("_dragBoost", _dragBoost);
    f("_lapSeconds", _lapSeconds);
    f("_barInterval", _barInterval);
    f("_radialBar", _radialBar);
}

void DemoLevel::Construct(Ref<EventData> drag) {
    drag_ = drag;
}

void DemoLevel::Update() {
    const float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    float speed = _degreesPerSecond;
    if (const EventData* d = drag_.Get())
        speed += d->DataDelta.x * _dragBoost;
    angle_ += speed * dt;
    if (GameObject* target = _target.Get()) {
        const float a = glm::radians(angle_);
        Transform& t = target->transform();
        t.SetPosition(Vec3(std::sin(a) * _radius, t.position().y, std::cos(a) * _radius));
        // Facing along the circle, so that a follower behind it turns with it.
        t.SetEulerAngles(Vec3(0, angle_ + 90, 0));
    }
    elapsed_ += dt;
    sinceBars_ += dt;
    if (sinceBars_ >= _barInterval) {
        sinceBars_ = 0;
        ShowProgress();
    }
}

void DemoLevel::ShowProgress() {
    InGameUI* ui = _inGameUi.Get();
    if (!ui || _lapSeconds <= 0)
        return;
    const float lap = std::fmod(elapsed_, _lapSeconds);
    ui->SetLinePBar(_lapSeconds, lap);
    const int stage = std::min(3, 1 + static_cast<int>(lap / (_lapSeconds / 3)));
    ui->SetStageBar(stage, false);
    if (stage != stage_ && stage_ != 0)
        if (Wow* w = _wow.Get())
            w->ShoveWow(stage == 1 ? "big" : "small");
    stage_ = stage;
    if (_radialBar == "simple")
        ui->SetRadialBarSimple(_lapSeconds, lap);
    else if (_radialBar == "losing")
        ui->SetRadialBarLosing(0.5f + 0.5f * std::sin(elapsed_ * 0.8f));
    else if (_radialBar == "arrow")
        ui->SetRadialBarArrow(_lapSeconds, lap);
}

}  // namespace teller
