#pragma once
// The ID check's panels: the start panel that begins the first visit, the allow/deny panel, and
// the three outcome panels that pay or charge the wallet and restart the stage.

#include <string_view>
#include "platform/audio/Audio.h"

#include "core/StageContracts.h"
#include "core/UIHandlerBase.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace teller {

class IDCheckStage;
class ScaleShaker;
class AnalyticsService;
class Wallet;

class StartUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(StartUI)
    // The reward stage is kept for the panel's part in a level's end; no step uses it yet.
    void Construct(IDCheckStage& checkStage, RewardStageContract& rewardStage,
                   AnalyticsService& analytics);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

protected:
    void OnStart() override { Emerge().Forget(); }

private:
    Ref<Button> startButton;
    Ref<ScaleShaker> shaker;
    IDCheckStage* checkStage = nullptr;
    RewardStageContract* rewardStage = nullptr;
    AnalyticsService* analytics_ = nullptr;
};

class IDCheckUI : public UIHandlerBase {
public:
    TELLER_COMPONENT(IDCheckUI)
    void Construct(IDCheckStage& checkStage);
    void Reflect(Fields& f) override;
    Task<> Emerge() override;

private:
    Ref<Button> allowButton;
    Ref<Button> denyButton;
    IDCheckStage* checkStage = nullptr;
};

// The three outcome panels differ in the event that shows them, the label's sign, whether the
// money is added or spent, and their button's name.
//
// A panel may also teach: it keeps the lesson of the ID each client showed on arrival (the
// client may be gone by the time the panel shows) and puts its picture in `lessonImage`, the
// name printed on the card in `lessonName`, and for a fake what gave it away in `lessonFlaw`.
class OutcomeUI : public UIHandlerBase {
public:
    explicit OutcomeUI(std::string_view buttonField) : buttonField_(buttonField) {}
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;
    Task<> Emerge() override;

protected:
    enum class Money { Spend, Add };
    void Listen(IDCheckStage& checkStage, Wallet& wallet, Event<>& shownOn, Money money);

    Ref<Button> button;
    Ref<Text> textLabel;
    int moneyReward = 0;
    Ref<Image> lessonImage_;
    Ref<Text> lessonName_;
    Ref<Text> lessonFlaw_;
    // A win or a loss sting as the panel comes up.
    SoundClip shownSound_;

private:
    void KeepLesson();
    void ShowLesson();

    Asset<Sprite> lesson_;
    std::string lessonClientName_;
    std::string lessonFlawText_;
    Subscription onArrived_;
    IDCheckStage* checkStage = nullptr;
    Wallet* wallet = nullptr;
    Money money_ = Money::Spend;
    std::string_view buttonField_;
};

class MissedCriminalUI : public OutcomeUI {
public:
    TELLER_COMPONENT(MissedCriminalUI)
    MissedCriminalUI() : OutcomeUI("tryAgainButton") {}
    void Construct(IDCheckStage& checkStage, Wallet& wallet);
};

class RefusedClientUI : public OutcomeUI {
public:
    TELLER_COMPONENT(RefusedClientUI)
    RefusedClientUI() : OutcomeUI("actionButton") {}
    void Construct(IDCheckStage& checkStage, Wallet& wallet);
};

class CopsGrabCriminalUI : public OutcomeUI {
public:
    TELLER_COMPONENT(CopsGrabCriminalUI)
    CopsGrabCriminalUI() : OutcomeUI("nextLevelButton") {}
    void Construct(IDCheckStage& checkStage, Wallet& wallet);
};

}  // namespace teller
