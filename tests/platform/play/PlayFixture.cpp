/*
 * Lets the test scene drive and record what a script does: a PlayProbe shows its window and starts
 * counting clicks by its own clock, and a KeyLog turns button clicks into text. Reflect names the
 * fields under which scripts and scenes reach them.
 */
#include "platform/play/PlayFixture.h"

#include "platform/di/ComponentRegistry.h"

namespace teller::fixture {

TELLER_REGISTER_COMPONENT(PlayProbe);
TELLER_REGISTER_COMPONENT(KeyLog);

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

// With showAfter 0.3 and listenAfter 0.6 there is a 0.3 s gap in which the button is visible but a
// click goes uncounted.
void PlayProbe::Update() {
    age_ += engine().time().deltaTime();
    if (!shown && age_ >= showAfter) {
        if (window)
            window->SetActive(true);
        shown = true;
    }
    if (!listening_ && age_ >= listenAfter && button) {
        clicking_ = button->onClick.Add([this] { ++clicks; });
        listening_ = true;
    }
}

void KeyLog::Reflect(Fields& f) {
    f("keys", keys);
    f("typed", typed);
    f("entered", entered);
    f("name", name);
    f("pin", pin);
    f("number", number);
}

void KeyLog::OnEnable() {
    for (const Ref<Button>& key : keys) {
        Button* b = key.Get();
        typing_.push_back(b->onClick.Add([this, b] {
            if (b->key == "Backspace") {
                if (!typed.empty())
                    typed.pop_back();
            } else if (b->key == "Return") {
                // Return leaves `typed` as it is, so text and entries can be checked apart.
                ++entered;
            } else {
                typed += b->key;
            }
        }));
    }
}

}  // namespace teller::fixture
