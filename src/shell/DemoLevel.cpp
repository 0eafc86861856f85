/*
 * Update advances an angle and places the target on a circle around x = 0, z = 0, keeping the
 * target's own height. The same frame time feeds two clocks, one for the lap position and one that
 * limits how often ShowProgress refreshes the bars.
 */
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
    f("_inGameUi", inGameUi_);
    f("_wow", wow_);
    f("_target", target_);
    f("_radius", radius_);
    f("_degreesPerSecond", degreesPerSecond_);
    f("_dragBoost", dragBoost_);
    f("_lapSeconds", lapSeconds_);
    f("_barInterval", barInterval_);
    f("_radialBar", radialBar_);
}

void DemoLevel::Construct(Ref<EventData> drag) {
    drag_ = drag;
}

void DemoLevel::Update() {
    const float dt = engine().time().deltaTime();
    if (dt <= 0)
        return;
    float speed = degreesPerSecond_;
    // The drag adds to the base speed: with 30 degrees per second and a boost of 20, a DataDelta.x
    // of 0.5 gives 40, while -2 gives -10 and reverses the motion.
    if (const EventData* d = drag_.Get())
        speed += d->DataDelta.x * dragBoost_;
    angle_ += speed * dt;
    if (GameObject* target = target_.Get()) {
        const float a = glm::radians(angle_);
        Transform& t = target->transform();
        t.SetPosition(Vec3(std::sin(a) * radius_, t.position().y, std::cos(a) * radius_));
        // Facing along the circle, so that a follower behind it turns with it.
        t.SetEulerAngles(Vec3(0, angle_ + 90, 0));
    }
    elapsed_ += dt;
    sinceBars_ += dt;
    if (sinceBars_ >= barInterval_) {
        sinceBars_ = 0;
        ShowProgress();
    }
}

void DemoLevel::ShowProgress() {
    InGameUI* ui = inGameUi_.Get();
    if (!ui || lapSeconds_ <= 0)
        return;
    // The position within the current lap: 14 seconds elapsed with laps of 12 gives 2.
    const float lap = std::fmod(elapsed_, lapSeconds_);
    ui->SetLinePBar(lapSeconds_, lap);
    // Splits the lap into thirds: at 5 of 12 seconds, 5 / 4 truncates to 1, giving stage 2. The
    // min keeps rounding at the lap's end from giving stage 4.
    const int stage = std::min(3, 1 + static_cast<int>(lap / (lapSeconds_ / 3)));
    ui->SetStageBar(stage, false);
    // A stage_ of 0 means nothing has been shown yet, so the first refresh brings no praise.
    // Returning to stage 1 means a lap was completed, hence the "big" one.
    if (stage != stage_ && stage_ != 0)
        if (Wow* w = wow_.Get())
            w->ShoveWow(stage == 1 ? "big" : "small");
    stage_ = stage;
    if (radialBar_ == "simple")
        ui->SetRadialBarSimple(lapSeconds_, lap);
    else if (radialBar_ == "losing")
        ui->SetRadialBarLosing(0.5f + 0.5f * std::sin(elapsed_ * 0.8f));
    else if (radialBar_ == "arrow")
        ui->SetRadialBarArrow(lapSeconds_, lap);
}

}  // namespace teller
