#pragma once
// The hand-over contract between the stage chain and the stages.
//
// The stage chain knows the stages, the card, the client, the chip hint and the wallet display
// only through these bases; each stage derives from its contract beside Component and implements
// its lines. The events and flags live here, so they keep their names in the stages themselves.
// Every operation is started without waiting by the chain.

#include "platform/base/Event.h"
#include "platform/runtime/Task.h"

namespace teller {

class GameObject;
class IDCard;
class Texture;

class CreditCardContract {
public:
    virtual ~CreditCardContract() = default;
    virtual void TurnOffChipLine() = 0;
    // The typing and reward stages' lines: the last flight up to the camera, the slide into the
    // cash machine, and the two anchors between which the name is typed.
    virtual Task<> FlyToCameraSpotAsync() = 0;
    virtual Task<> FlyToATMAsync() = 0;
    virtual GameObject* LettersStartAnchor() const = 0;
    virtual GameObject* LettersEndAnchor() const = 0;
};

class ClientContract {
public:
    virtual ~ClientContract() = default;
    // The ID card the client showed at the counter.
    virtual IDCard* ShownID() const = 0;
};

class IDCheckStageContract {
public:
    virtual ~IDCheckStageContract() = default;
    virtual Task<> StartStageAsync() = 0;
    virtual void CleanStage() = 0;
    bool StageCleaned = false;
    Event<ClientContract&> MoveToGrindingStageEvent;
};

class GrindingStageContract {
public:
    virtual ~GrindingStageContract() = default;
    // Completes once the grinder is ready; the card itself comes with the finish event.
    virtual Task<CreditCardContract*> StartGrindingStageAsync() = 0;
    Event<CreditCardContract&> GrindingStageFinishedEvent;
};

class ChipStageContract {
public:
    virtual ~ChipStageContract() = default;
    virtual Task<> StartStageAsync(CreditCardContract& card) = 0;
    Event<> FinishChipStageEvent;
};

class PaintStageContract {
public:
    virtual ~PaintStageContract() = default;
    virtual Task<> StartStageAsync(CreditCardContract& card) = 0;
    Event<CreditCardContract&, Texture*> FinishPaintStageEvent;
};

class TypingStageContract {
public:
    virtual ~TypingStageContract() = default;
    virtual Task<> StartTypingStageAsync(CreditCardContract& card, Texture* texture,
                                         IDCard* id) = 0;
    virtual void CleanStage() = 0;
    bool StageCleaned = false;
    Event<CreditCardContract&> FinishTypingStageEvent;
};

class RewardStageContract {
public:
    virtual ~RewardStageContract() = default;
    virtual Task<> StartRewardStageAsync(CreditCardContract& card, ClientContract& client) = 0;
    virtual Task<> ClearStage() = 0;
};

class ChipTutorialContract {
public:
    virtual ~ChipTutorialContract() = default;
    virtual void FinishTutorialWithoutSaving() = 0;
    bool tutorialStarted = false;
};

class WalletDisplayContract {
public:
    virtual ~WalletDisplayContract() = default;
    virtual Task<> Emerge() = 0;
    virtual Task<> Dissappear() = 0;
};

}  // namespace teller
