#pragma once
// ClientBehaviour: one client of the bank. It walks in to the counter, shows a genuine or fake
// ID card by chance, then acts out what the stages ask: looking around, running out, walking out
// sadly, being arrested, turning to the cops and reacting to the finished card.
//
// Its animations call ShowID, OnLookedAround, BecameBusted and OnClientReacted; the stages poll
// the flags those set.
//
// Each look of the ID has a lesson for the outcome panels: the picture of the card with its flaw
// marked (`fakeIDLessons`, one per fake material, in the same order) and the words for it
// (`fakeIDFlaws`), or the genuine card with its marks ticked (`coorectIDLesson`).

#include <string>
#include <vector>

#include "core/StageContracts.h"
#include "platform/anim/AnimationEvents.h"
#include "platform/anim/Animator.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/render/Material.h"
#include "platform/runtime/SequenceComponent.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Sprite.h"

namespace teller {

class DataHolder;
class SpawnFactory;
class IDCard;

class ClientBehaviour : public SequenceComponent, public ClientContract {
public:
    TELLER_COMPONENT(ClientBehaviour)
    void Construct(DataHolder& data, SpawnFactory& factory);
    void Reflect(Fields& f) override;
    void ReflectAnimationEvents(AnimationEvents& e) override;
    // ShowID draws from idTemplates always, and from fakeIDMaterials whenever the chance is above
    // 0.
    void Validate(FieldErrors& errors) const override;

    bool IsIDCorrect = false;
    bool ShowedID = false;
    bool IsBusted = false;
    bool LookedAround = false;
    bool ClientReacted = false;
    Ref<IDCard> ID;

    Task<> WalkToPlayerAsync();
    Task<> WalkOutAsync();
    Task<> RunOutAsync();
    Task<> LookAtCopAsync();
    void HideID();
    void LookAround();
    void GetBusted();
    void BeHappy();
    void BeOkay();
    void BeUnpleased();

    // Animation callbacks.
    void ShowID();
    void OnLookedAround() { LookedAround = true; }
    void BecameBusted() { IsBusted = true; }
    void OnClientReacted() { ClientReacted = true; }

    IDCard* ShownID() const override { return ID.Get(); }

    // The lesson of the ID shown last: its picture (empty when none is authored) and, for a
    // fake, what gives it away (empty for a genuine one).
    Asset<Sprite> ShownIDLesson() const;
    std::string ShownIDFlaw() const;

    // Whether a position counts as standing on a walking anchor: x and z rounded (halves to
    // even) equal the anchor's own x and z exactly.
    static bool HasReached(Vec3 position, Vec3 target);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    Task<> MoveToNextPoint(Vec3 target);
    Task<> WalkAlong(const std::vector<Ref<GameObject>>& points);

    float chanceOfShowingFakeID = 0;
    Asset<Material> coorectIDMaterial;
    std::vector<Asset<Material>> fakeIDMaterials;
    std::vector<Ref<GameObject>> idTemplates;
    Asset<Sprite> coorectIDLesson_;
    std::vector<Asset<Sprite>> fakeIDLessons_;
    std::vector<std::string> fakeIDFlaws_;
    int shownFake_ = -1;  // the index of the fake material shown, -1 for the genuine one
    CancellationToken ct;
    NavMeshAgent* agent = nullptr;
    Animator* animator = nullptr;
    DataHolder* data = nullptr;
    SpawnFactory* factory = nullptr;
};

// Turns a character toward a heading a little each frame until its rounded heading matches.
Task<> TurnToHeadingAsync(Component& character, float heading, CancellationToken ct);

}  // namespace teller
