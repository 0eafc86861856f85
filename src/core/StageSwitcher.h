#pragma once
// StageSwitcher: strings the stages of one level together and restarts the game after a level.
//
// ID check -> grinding -> chip -> paint -> typing -> reward. Each stage's finish event starts
// the next stage with the client and the card; the reward panels call RestartGameAsync, which
// covers the view, cleans the stages, reveals the view and starts the next visit.

#include "core/StageContracts.h"
#include "platform/runtime/SequenceComponent.h"

namespace teller {

class ScreenFader;

class StageSwitcher : public SequenceComponent {
public:
    TELLER_COMPONENT(StageSwitcher)

    void Construct(IDCheckStageContract& checkStage, GrindingStageContract& grindingStage,
                   TypingStageContract& typingStage, PaintStageContract& paintStage,
                   ScreenFader& fader, RewardStageContract& rewardStage,
                   WalletDisplayContract& walletDisplayer, ChipStageContract& chipStage,
                   ChipTutorialContract& tutorial);

    Task<> RestartGameAsync();

    Ref<CreditCardContract> creditCard;
    Ref<ClientContract> activeClient;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void StartGrindingStage(ClientContract& client);
    void StartChipStage(CreditCardContract& card);
    void StartPaintStage();
    void StartTypingStage(CreditCardContract& card, Texture* texture);
    void StartRewardStage(CreditCardContract& card);

    IDCheckStageContract* checkStage = nullptr;
    GrindingStageContract* grindingStage = nullptr;
    PaintStageContract* paintStage = nullptr;
    TypingStageContract* typingStage = nullptr;
    ScreenFader* screenFader = nullptr;
    RewardStageContract* rewardStage = nullptr;
    ChipStageContract* chipStage = nullptr;
    ChipTutorialContract* tutorial = nullptr;
    WalletDisplayContract* walletDisplayer = nullptr;

    Subscription onMoveToGrinding_, onGrindingFinished_, onPaintFinished_, onTypingFinished_,
        onChipFinished_;
};

}  // namespace teller
