#pragma once
// CopBehaviour: the police officer of two outcomes. The armed cop walks to its target, aims and
// sets off the client's arrest; the unarmed cop walks to the counter and scolds the player.
// PolicemanBehaviour marks a cop's object and does nothing.

#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/audio/Audio.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"

namespace teller {

class ClientBehaviour;
class DataHolder;
class IDCheckStage;

class CopBehaviour : public SequenceComponent {
public:
    TELLER_COMPONENT(CopBehaviour)
    void Construct(IDCheckStage& checkStage, DataHolder& data);
    void Reflect(Fields& f) override;
    void ReflectAnimationEvents(AnimationEvents& e) override;

    Task<> CaptureCriminalAsync();
    Task<> ScoldPlayerAsync();
    Task<> LookAtPlayer();
    void OnPlayerScolded() { playerScolded = true; }

protected:
    void OnCreate() override;

private:
    bool playerScolded = false;
    // Heard as the cop comes in, and as the armed one makes the arrest.
    SoundClip arriveSound_;
    SoundClip arrestSound_;
    Ref<ClientBehaviour> client;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    DataHolder* data = nullptr;
    IDCheckStage* checkStage = nullptr;
    CancellationToken ct;
};

class PolicemanBehaviour : public Component {
public:
    TELLER_COMPONENT(PolicemanBehaviour)
};

}  // namespace teller
