#pragma once
// SaveProblemUI: the panel that tells the player their progress cannot be saved.
//
// It watches SaveStatus every frame from an object that stays active. When a save fails, it
// shows `panel` over everything with the status message in `messageLabel`; `retryButton` tries
// every pending save again and hides the panel once they have all landed (a save committed on
// the writer's thread answers its retry some frames later; the panel waits for that answer). Play
// goes on behind it: the money shown stays what the file holds.

#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace teller {

class SaveStatus;

class SaveProblemUI : public SequenceComponent {
public:
    TELLER_COMPONENT(SaveProblemUI)
    void Construct(SaveStatus& status);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    bool isUIEnabled = false;

protected:
    void OnStart() override { WatchAsync().Forget(); }

private:
    Task<> WatchAsync();

    Ref<GameObject> panel_;
    Ref<Text> messageLabel_;
    Ref<Button> retryButton_;
    SaveStatus* status_ = nullptr;
};

}  // namespace teller
