#pragma once
// IDCheckStage: the first stage of every level. A client walks in and shows an ID; the player
// allows or denies; one of four outcomes plays out. An allowed genuine client goes on to the
// crafting chain; the other outcomes end on a panel whose button restarts this stage.

#include "core/StageContracts.h"
#include "platform/base/Event.h"
#include "platform/runtime/SequenceComponent.h"

namespace teller {

class AnalyticsService;
class CameraMover;
class ClientBehaviour;
class CopBehaviour;
class LevelCounter;
class ScreenFader;
class Spawner;

class IDCheckStage : public SequenceComponent, public IDCheckStageContract {
public:
    TELLER_COMPONENT(IDCheckStage)
    void Construct(Spawner& spawner, ScreenFader& fader, CameraMover& cameraMover,
                   LevelCounter& counter, AnalyticsService& analytics);
    void Reflect(Fields& f) override;

    Task<> StartStageAsync() override;
    void OnAllowed();
    void OnDenied();
    Task<> RestartStageAsync();
    void CleanStage() override;

    Ref<ClientBehaviour> Client;

    Event<> ClientArrivedEvent;
    Event<> RefusedLegitClientEvent;
    Event<> CopsGrabedCriminalEvent;
    Event<> MissedCriminalEvent;

private:
    Task<> PrepareForNextStageAsync();
    Task<> MissedCriminalAsync();
    Task<> RefusedLegitClientAsync();
    Task<> CopsGrabCriminalAsync();
    void ReportDesignEvent(const char* name, float fraction);

    Ref<CopBehaviour> cop;
    Spawner* spawner = nullptr;
    CameraMover* cameraMover = nullptr;
    ScreenFader* fader = nullptr;
    LevelCounter* counter = nullptr;
    AnalyticsService* analytics_ = nullptr;
};

}  // namespace teller
