/*
 * Runs one endless watch that waits for a save problem, shows the panel, waits for the retry
 * button and hides the panel once the problem is gone. Construct supplies the status the watch
 * polls, and the watch starts in OnStart. Its waits share the destroy token, which ties them to
 * the life of this object.
 */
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
    status_ = &saveStatus;
}

void SaveProblemUI::Reflect(Fields& f) {
    f("isUIEnabled", isUIEnabled);
    f("panel", panel_);
    f("messageLabel", messageLabel_);
    f("retryButton", retryButton_);
}

void SaveProblemUI::Validate(FieldErrors& errors) const {
    // The watch uses these three references without checking them, so each one is required here.
    if (!panel_)
        errors.Add("panel", "needs the panel to show");
    if (!messageLabel_)
        errors.Add("messageLabel", "needs the label for the message");
    if (!retryButton_)
        errors.Add("retryButton", "needs the retry button");
}

Task<> SaveProblemUI::WatchAsync() {
    const CancellationToken token = DestroyToken();
    while (true) {
        co_await WaitUntil(
            engine().scheduler(), [this] { return status_->hasProblem(); }, token);
        // Read on each pass, so a retry that fails with another message updates the text while the
        // panel stays open.
        messageLabel_->text = status_->message();
        panel_->SetActive(true);
        isUIEnabled = true;
        // The wait helper takes a list of buttons; here the list has just one.
        std::vector<Ref<Button>> buttons{retryButton_};
        co_await AsyncUtils::WaitForButtonPressedAsync(engine(), token, buttons);
        status_->Retry();
        // A retry on the writer's thread answers in a later frame.
        co_await WaitUntil(
            engine().scheduler(), [this] { return !status_->retrying(); }, token);
        // If a problem remains, the panel is left open and the loop returns to the top, where the
        // condition already holds, and waits for another press.
        if (!status_->hasProblem()) {
            panel_->SetActive(false);
            isUIEnabled = false;
        }
    }
}

}  // namespace teller
