/*
 * Drives one client from walking in, through showing an ID and reacting, to leaving. OnStart walks
 * it along the entry points and triggers the talk; animation events then call back into the class,
 * and ShowID draws a genuine or fake ID. That draw is kept in IsIDCorrect and shownFake_, which
 * the lesson and flaw lookups read afterwards. RunOutAsync and WalkOutAsync both remove the ID
 * before the client leaves. The walks stop by throwing once the client's destroy token is
 * cancelled.
 */
#include "idcheck/ClientBehaviour.h"

#include "core/DataHolder.h"
#include "core/SpawnFactory.h"
#include "idcheck/IDCard.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/TemplateChecks.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ClientBehaviour);

void ClientBehaviour::Construct(DataHolder& dataHolder, SpawnFactory& spawnFactory) {
    data = &dataHolder;
    factory = &spawnFactory;
}

void ClientBehaviour::Reflect(Fields& f) {
    f("IsIDCorrect", IsIDCorrect);
    f("ShowedID", ShowedID);
    f("IsBusted", IsBusted);
    f("LookedAround", LookedAround);
    f("ClientReacted", ClientReacted);
    f("ID", ID);
    f("chanceOfShowingFakeID", chanceOfShowingFakeID);
    f("coorectIDMaterial", coorectIDMaterial);
    f("fakeIDMaterials", fakeIDMaterials);
    f("idTemplates", idTemplates);
    f("coorectIDLesson", coorectIDLesson_);
    f("fakeIDLessons", fakeIDLessons_);
    f("fakeIDFlaws", fakeIDFlaws_);
}

Asset<Sprite> ClientBehaviour::ShownIDLesson() const {
    // A negative index stands for the genuine ID; otherwise it is the place in the fake lists.
    if (shownFake_ < 0)
        return coorectIDLesson_;
    // Validate lets the lesson list be empty, so a fake without a lesson gives an empty sprite
    // instead of reading past the end.
    return shownFake_ < static_cast<int>(fakeIDLessons_.size()) ? fakeIDLessons_[shownFake_]
                                                                : Asset<Sprite>{};
}

std::string ClientBehaviour::ShownIDFlaw() const {
    // The text is empty both for a genuine ID and for a fake with no flaw listed.
    if (shownFake_ < 0 || shownFake_ >= static_cast<int>(fakeIDFlaws_.size()))
        return {};
    return fakeIDFlaws_[shownFake_];
}

void ClientBehaviour::Validate(FieldErrors& errors) const {
    errors.RequireWithin("chanceOfShowingFakeID", chanceOfShowingFakeID, 0, 1);
    if (idTemplates.empty())
        errors.Add("idTemplates", "needs at least one ID card template");
    RequireComponentOnEach<IDCard>(errors, "idTemplates", idTemplates);
    // A client shown as its own ID would spawn clients without end.
    for (std::size_t i = 0; i < idTemplates.size(); ++i)
        if (const GameObject* t = idTemplates[i].Get(); t && t->GetComponent<ClientBehaviour>())
            errors.Add(fmt::format("idTemplates[{}]", i),
                       fmt::format("\"{}\" is a client, not an ID card template", t->name()));
    // Its walks and its reactions drive these two.
    if (!gameObject().GetComponent<Animator>())
        errors.Add("", "needs an Animator on its object");
    if (!gameObject().GetComponent<NavMeshAgent>())
        errors.Add("", "needs a NavMeshAgent on its object");
    if (chanceOfShowingFakeID > 0 && fakeIDMaterials.empty())
        errors.Add("fakeIDMaterials",
                   "needs at least one material when chanceOfShowingFakeID is above 0");
    // A lesson belongs to the fake material at the same place in its list.
    if (!fakeIDLessons_.empty() && fakeIDLessons_.size() != fakeIDMaterials.size())
        errors.Add("fakeIDLessons", "needs one lesson per fake material");
    if (!fakeIDFlaws_.empty() && fakeIDFlaws_.size() != fakeIDMaterials.size())
        errors.Add("fakeIDFlaws", "needs one flaw per fake material");
}

// The animations set the timing: the ID appears when a clip raises ShowID, not when the trigger is
// set. The strings must match the event names in the clips.
void ClientBehaviour::ReflectAnimationEvents(AnimationEvents& e) {
    e("ShowID", [this] { ShowID(); });
    e("OnLookedAround", [this] { OnLookedAround(); });
    e("BecameBusted", [this] { BecameBusted(); });
    e("OnClientReacted", [this] { OnClientReacted(); });
}

void ClientBehaviour::OnCreate() {
    agent = gameObject().GetComponent<NavMeshAgent>();
    animator = gameObject().GetComponent<Animator>();
    ct = DestroyToken();
}

void ClientBehaviour::OnStart() {
    WalkToPlayerAsync().Forget();
}

bool ClientBehaviour::HasReached(Vec3 position, Vec3 target) {
    // Only x and z count, and the rounded position must equal the target exactly. A target x of 3
    // is reached from 3.4 or 2.6, but 3.5 is never matched, so walk points need whole-number x and
    // z. Height is ignored.
    return static_cast<float>(math::Round(position.x)) == target.x &&
           static_cast<float>(math::Round(position.z)) == target.z;
}

Task<> ClientBehaviour::MoveToNextPoint(Vec3 target) {
    agent->SetDestination(target);
    co_await WaitUntil([this, target] { return HasReached(transform().position(), target); });
    // Throwing here ends the whole walk, so no later point is set and no animation flag is touched
    // for a destroyed client.
    ct.ThrowIfCancelled();
}

Task<> ClientBehaviour::WalkAlong(const std::vector<Ref<GameObject>>& points) {
    // Points are visited in list order, each only after the one before is reached; an empty list
    // finishes at once.
    for (const Ref<GameObject>& point : points) {
        ct.ThrowIfCancelled();
        co_await MoveToNextPoint(point->transform().position());
    }
}

Task<> ClientBehaviour::WalkToPlayerAsync() {
    animator->SetBool("IsWalking", true);
    co_await WalkAlong(data->MoveInPoints);
    animator->SetBool("IsWalking", false);
    animator->SetTrigger("Talk");
}

void ClientBehaviour::ShowID() {
    Random& random = engine().random();
    // The upper bound is left out of the draw: three templates give 0, 1 or 2.
    const Ref<GameObject>& idTemplate =
        idTemplates.at(random.Range(0, static_cast<int>(idTemplates.size())));
    const float v = random.Value();
    Asset<Material> material;
    // A draw of exactly 0 counts as fake even at chance 0; with no fake look to show, the ID is
    // genuine instead of failing.
    if (v > chanceOfShowingFakeID || fakeIDMaterials.empty()) {
        material = coorectIDMaterial;
        IsIDCorrect = true;
        shownFake_ = -1;
    } else {
        // The index is kept, not just the material, because ShownIDLesson and ShownIDFlaw use the
        // same place in their lists.
        shownFake_ = random.Range(0, static_cast<int>(fakeIDMaterials.size()));
        material = fakeIDMaterials.at(shownFake_);
        IsIDCorrect = false;
    }
    // The material is set on the template, before the ID is made from it. The template keeps it
    // afterwards, so every call sets it anew, for genuine IDs as well.
    if (auto* surface = idTemplate->GetComponentInChildren<MeshRenderer>(true))
        surface->material = material;
    const Transform& holder = data->IDHolder->transform();
    ID = Ref<IDCard>(
        &factory->CreateObject<IDCard>(idTemplate, holder.position(), holder.rotation()));
    ShowedID = true;
}

void ClientBehaviour::HideID() {
    // With no ID out, only the flag is cleared, so leaving works for a client that never showed
    // one.
    if (IDCard* card = ID.Get())
        scene().Destroy(card->gameObject());
    ShowedID = false;
}

Task<> ClientBehaviour::RunOutAsync() {
    HideID();
    animator->SetBool("IsRunning", true);
    co_await WalkAlong(data->MoveOutPoints);
    animator->SetBool("IsRunning", false);
}

Task<> ClientBehaviour::WalkOutAsync() {
    HideID();
    // Taken off the current speed and not restored: 3.5 becomes 1.5, and a second call would slow
    // the client further.
    agent->SetSpeed(agent->speed() - 2);
    animator->SetBool("IsWalkingSad", true);
    co_await WalkAlong(data->MoveOutPoints);
    animator->SetBool("IsWalkingSad", false);
}

Task<> ClientBehaviour::LookAtCopAsync() {
    co_await TurnToHeadingAsync(*this, 100, ct);
}

void ClientBehaviour::LookAround() {
    // This and the reactions below only set a trigger and return at once; the end of the look is
    // reported later through the OnLookedAround event.
    animator->SetTrigger("LookAround");
}
void ClientBehaviour::GetBusted() {
    animator->SetTrigger("Busted");
}
void ClientBehaviour::BeHappy() {
    animator->SetTrigger("Happy");
}
void ClientBehaviour::BeOkay() {
    animator->SetTrigger("Okay");
}
void ClientBehaviour::BeUnpleased() {
    animator->SetTrigger("Unpleased");
}

// Turns a character about the vertical until its heading, rounded to whole degrees, matches. The
// token should be cancelled no later than the character's end, since the loop uses its transform
// again after every frame.
Task<> TurnToHeadingAsync(Component& character, float heading, CancellationToken ct) {
    Engine& engine = character.engine();
    Transform& t = character.transform();
    const Quat target = math::FromEuler({0, heading, 0});
    // Headings read in [0, 360): a heading that rounds up to 360 is the heading 0.
    while (math::Round(math::Heading(t.rotation())) % 360 != static_cast<int>(heading) % 360) {
        ct.ThrowIfCancelled();
        // Each frame closes a share of the remaining angle: at 0.02 s it is 0.04, so a gap of 90
        // shrinks to 86.4. The turn slows as it nears the target and would never quite arrive,
        // which is why the loop compares rounded headings: 99.6 already counts as 100.
        t.SetRotation(math::Slerp(t.rotation(), target, 2 * engine.time().deltaTime()));
        co_await NextFrame(engine.scheduler(), ct);
    }
}

}  // namespace teller
