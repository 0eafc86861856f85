/*
 * Plays the two police scenes as coroutines for the ID check stage to await. Both send the cop to
 * a target, switch on the walking animation and wait for arrival before the next animation is
 * triggered. The arrest ends by telling the client to act busted, while the scolding ends once the
 * cop's own animation event has set a flag.
 */
#include "idcheck/CopBehaviour.h"

#include "core/DataHolder.h"
#include "idcheck/ClientBehaviour.h"
#include "idcheck/IDCheckStage.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"

namespace teller {

TELLER_REGISTER_COMPONENT(CopBehaviour);
TELLER_REGISTER_COMPONENT(PolicemanBehaviour);

void CopBehaviour::Construct(IDCheckStage& stage, DataHolder& dataHolder) {
    checkStage = &stage;
    data = &dataHolder;
    // Taken once, when the cop is constructed, so the stage must still hold the client when it
    // spawns the armed cop. The unarmed cop comes after the stage has reset its Client, but
    // scolding never uses this reference.
    client = stage.Client;
}

void CopBehaviour::Reflect(Fields& f) {
    f("playerScolded", playerScolded);
    f("arriveSound", arriveSound_);
    f("arrestSound", arrestSound_);
}

void CopBehaviour::ReflectAnimationEvents(AnimationEvents& e) {
    e("OnPlayerScolded", [this] { OnPlayerScolded(); });
}

void CopBehaviour::OnCreate() {
    animator = gameObject().GetComponent<Animator>();
    agent = gameObject().GetComponent<NavMeshAgent>();
    ct = DestroyToken();
}

Task<> CopBehaviour::CaptureCriminalAsync() {
    const Vec3 target = data->CopTargetPoint->transform().position();
    agent->SetDestination(target);
    animator->SetBool("IsWalking", true);
    PlaySound(*this, arriveSound_);
    // Only x and z are compared, so a difference in height between cop and target does not hold up
    // the arrest.
    co_await WaitUntil([this, target] {
        const Vec3 p = transform().position();
        return p.x == target.x && p.z == target.z;
    });
    ct.ThrowIfCancelled();
    animator->SetTrigger("Aim");
    animator->SetBool("IsWalking", false);
    PlaySound(*this, arrestSound_);
    client->GetBusted();
}

Task<> CopBehaviour::ScoldPlayerAsync() {
    const Vec3 target = data->MoveInPoints.back()->transform().position();
    agent->SetDestination(target);
    animator->SetBool("IsWalking", true);
    PlaySound(*this, arriveSound_);
    // The cop's x and z are rounded first: 1.8 counts as standing on an anchor at 2. The last
    // move-in point must therefore have whole x and z, or the wait never ends.
    co_await WaitUntil(
        [this, target] { return ClientBehaviour::HasReached(transform().position(), target); });
    // Not awaited, so the cop turns to the player while the scolding animation already plays.
    LookAtPlayer().Forget();
    animator->SetBool("IsWalking", false);
    animator->SetTrigger("Scold");
    ct.ThrowIfCancelled();
    // Set by the OnPlayerScolded animation event. Nothing clears it, so one cop serves for one
    // scolding.
    co_await WaitUntil([this] { return playerScolded; });
}

Task<> CopBehaviour::LookAtPlayer() {
    co_await TurnToHeadingAsync(*this, 180, ct);
}

}  // namespace teller
