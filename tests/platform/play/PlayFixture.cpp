#include "platform/play/PlayFixture.h"

#include "platform/di/ComponentRegistry.h"

namespace teller::testing {

TELLER_REGISTER_COMPONENT(PlayProbe);

void PlayProbe::Reflect(Fields& f) {
    f("speed", speed);
    f("speedAtCreate", speedAtCreate);
    f("level", level);
    f("showAfter", showAfter);
    f("listenAfter", listenAfter);
    f("window", window);
    f("button", button);
    f("clicks", clicks);
    f("shown", shown);
}

void PlayProbe::Update() {
    age_ += engine().time().deltaTime();
    if (!shown && age_ >= showAfter) {
        if (window)
            window->SetActive(true);
        shown = true;
    }
    if (!listening_ && age_ >= listenAfter && button) {
        button->onClick.Add([this] { ++clicks; });
        listening_ = true;
    }
}

}  // namespace teller::testing
