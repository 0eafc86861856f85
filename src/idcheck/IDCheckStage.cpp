/*
 * Runs a visit as a chain of coroutines: spawn a client, wait until it has shown its ID, turn the
 * camera to it and announce the arrival. The player's verdict and the client's IsIDCorrect then
 * choose one of four outcomes, each ending in an event that other code listens to. Progress within
 * an outcome is polled from flags that the characters' animations set. A restart removes the old
 * characters between two screen fades and begins the next visit.
 */
#include "idcheck/IDCheckStage.h"

#include <fmt/format.h>

#include "core/CameraMover.h"
#include "core/LevelCounter.h"
#include "core/ScreenFader.h"
#include "core/Spawner.h"
#include "idcheck/ClientBehaviour.h"
#include "idcheck/CopBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/services/Analytics.h"

namespace teller {

TELLER_REGISTER_COMPONENT(IDCheckStage);

void IDCheckStage::Construct(Spawner& spawnerService, ScreenFader& screenFader, CameraMover& mover,
                             LevelCounter& levelCounter, AnalyticsService& analyticsService) {
    analytics_ = &analyticsService;
    spawner = &spawnerService;
    fader = &screenFader;
    cameraMover = &mover;
    counter = &levelCounter;
}

void IDCheckStage::Reflect(Fields& f) {
    f("StageCleaned", StageCleaned);
    f("Client", Client);
    f("cop", cop);
}

Task<> IDCheckStage::StartStageAsync() {
    analytics_->ProgressionEvent(ProgressionStatus::Start,
                                 fmt::format("{}", counter->CompletedLevels()));
    if (!cameraMover->lookingAtRoom)
        co_await cameraMover->LookAtRoomAsync();
    ClientBehaviour* client = &spawner->SpawnClient();
    // Stored before the first wait, because the panels read Client when the arrival is raised and
    // an armed cop takes it when constructed.
    Client = Ref<ClientBehaviour>(client);
    // Waits on the client end with its destruction, before the condition could read it again.
    co_await WaitUntil(
        engine().scheduler(), [client] { return client->ShowedID; }, client->DestroyToken());
    co_await cameraMover->LookAtClientAsync();
    // Raised once the camera has turned to the client, so the verdict panel does not come up
    // before the client is in view.
    ClientArrivedEvent.Raise();
    StageCleaned = false;
}

// Needs a living client, since Client is used unchecked here and in OnDenied. The verdict panel
// keeps to this by emerging on ClientArrivedEvent.
void IDCheckStage::OnAllowed() {
    if (Client->IsIDCorrect)
        PrepareForNextStageAsync().Forget();
    else
        MissedCriminalAsync().Forget();
}

void IDCheckStage::OnDenied() {
    if (Client->IsIDCorrect)
        RefusedLegitClientAsync().Forget();
    else
        CopsGrabCriminalAsync().Forget();
}

// The whole part of the value is the number of completed levels and the fraction tells the
// outcome. After 3 levels, an accepted genuine client reports 3.1, and a missed criminal or a
// refused genuine client 3.2.
void IDCheckStage::ReportDesignEvent(const char* name, float fraction) {
    analytics_->DesignEvent(name, static_cast<float>(counter->CompletedLevels()) + fraction);
}

Task<> IDCheckStage::PrepareForNextStageAsync() {
    // Lets OnAllowed return to the panel before the listeners of the event run.
    co_await NextFrame();
    MoveToGrindingStageEvent.Raise(*Client);
    ReportDesignEvent("ID check", 0.1f);
}

Task<> IDCheckStage::MissedCriminalAsync() {
    ClientBehaviour* client = Client.Get();
    cameraMover->LookAtRoomAsync().Forget();
    client->HideID();
    client->LookAround();
    co_await WaitUntil(
        engine().scheduler(), [client] { return client->LookedAround; }, client->DestroyToken());
    co_await client->RunOutAsync();
    scene().Destroy(client->gameObject());
    // Cleared along with the destroyed client, so RestartStageAsync and CleanStage find nothing
    // left to hide or destroy.
    Client.Reset();
    cop = Ref<CopBehaviour>(&spawner->SpawnUnarmedCop());
    co_await cop->ScoldPlayerAsync();
    ReportDesignEvent("ID check", 0.2f);
    MissedCriminalEvent.Raise();
}

// The client walks out but is not destroyed here; it stays in Client until RestartStageAsync
// removes it.
Task<> IDCheckStage::RefusedLegitClientAsync() {
    cameraMover->LookAtRoomAsync().Forget();
    co_await Client->WalkOutAsync();
    ReportDesignEvent("ID check", 0.2f);
    RefusedLegitClientEvent.Raise();
}

Task<> IDCheckStage::CopsGrabCriminalAsync() {
    ClientBehaviour* client = Client.Get();
    client->HideID();
    cameraMover->LookAtRoomAsync().Forget();
    client->LookAround();
    co_await WaitUntil(
        engine().scheduler(), [client] { return client->LookedAround; }, client->DestroyToken());
    // Not awaited, so the client turns while the cop is already on its way.
    client->LookAtCopAsync().Forget();
    cop = Ref<CopBehaviour>(&spawner->SpawnArmedCop());
    co_await cop->CaptureCriminalAsync();
    // CaptureCriminalAsync returns as soon as it has set off the arrest. IsBusted comes from the
    // client's own animation, so this wait holds the panel back until that point.
    co_await WaitUntil(
        engine().scheduler(), [client] { return client->IsBusted; }, client->DestroyToken());
    ReportDesignEvent("Cops grabbed criminal", 0.0f);
    CopsGrabedCriminalEvent.Raise();
}

// The order matters: the old characters are removed only after the fade in is complete, and the
// next client is spawned only after the fade out.
Task<> IDCheckStage::RestartStageAsync() {
    fader->FadeIn();
    co_await WaitUntil([this] { return fader->isFullyFadedIn; });
    if (Client)
        Client->HideID();
    co_await NextFrame();
    // A refused genuine client brings no cop, so there may be none to remove. The reset keeps a
    // destroyed cop from being carried into such a visit.
    if (cop) {
        scene().Destroy(cop->gameObject());
        cop.Reset();
    }
    if (Client)
        scene().Destroy(Client->gameObject());
    co_await NextFrame();
    fader->FadeOut();
    co_await WaitUntil([this] { return fader->isFullyFadedOut; });
    StartStageAsync().Forget();
}

void IDCheckStage::CleanStage() {
    // After a missed criminal there is no client left to hide.
    if (Client) {
        Client->HideID();
        scene().Destroy(Client->gameObject());
    }
    // Set even when there was no client, so code that checks the flag is not left waiting; the
    // next StartStageAsync clears it.
    StageCleaned = true;
}

}  // namespace teller
