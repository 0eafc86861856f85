#include "core/SaveProblemUI.h"

#include "core/AsyncUtils.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/store/SaveStatus.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SaveProblemUI);

void SaveProblemUI::Construct(SaveStatus& saveStatus) {
    status = &saveStatus;
}

void SaveProblemUI::Reflect(Fields& f) {
    f("isUIEnabled", isUIEnabled);
    f("panel", panel);
    f("messageLabel", messageLabel);
    f("retryButton", retryButton);
}

void SaveProblemUI::Validate(FieldErrors& errors) const {
    if (!panel)
        errors.Add("panel", "needs the panel to show");
    if (!messageLabel)
        errors.Add("messageLabel", "needs the label for the message");
    if (!retryButton)
        errors.Add("retryButton", "needs the retry button");
}

Task<> SaveProblemUI::WatchAsync() {
    const CancellationToken token = DestroyToken();
    while (true) {
        co_await WaitUntil(
            engine().scheduler(), [this] { return status->hasProblem(); }, token);
        messageLabel->text = status->message();
        panel->SetActive(true);
        isUIEnabled = true;
        std::vector<Ref<Button>> buttons{retryButton};
        co_await AsyncUtils::WaitForButtonPressedAsync(engine(), token, buttons);
        status->Retry();
        // A retry on the writer's thread answers in a later frame.
        co_await WaitUntil(
            engine().scheduler(), [this] { return !status->retrying(); }, token);
        if (!status->hasProblem()) {
            panel->SetActive(false);
            isUIEnabled = false;
        }
    }
}

}  // namespace teller
