#pragma once
// Grindeable: one excess piece of a card blank, knocked off by the grinder.
//
// A child of the card template. While attached it is held in place on the card by its rigid
// body (gravity off, motion frozen); ground, it leaves the card, falls under physics and is
// removed `timeToDissapear` seconds later. It takes the card's drawn material, and attaches
// itself to the card each time it becomes active.

#include "platform/base/Event.h"
#include "platform/render/Material.h"
#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"

namespace teller {

class CreditCardBehaviour;
class Haptics;
class MeshRenderer;
class Rigidbody;

class Grindeable : public SequenceComponent {
public:
    TELLER_COMPONENT(Grindeable)

    void Construct(Haptics& haptics);
    void Reflect(Fields& f) override;

    // Breaks the piece off the card. Called by the grinder on contact.
    void BeGrinded();

    CreditCardBehaviour* card() const { return creditCard.Get(); }

    bool isGrinded = false;

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void OnSetMaterial(const Asset<Material>& material);
    Task<> DissapearAsync();

    Ref<CreditCardBehaviour> creditCard;
    float timeToDissapear = 0;
    Rigidbody* rb = nullptr;
    MeshRenderer* render = nullptr;
    Haptics* haptics_ = nullptr;
    Subscription onSetMaterial_;
};

}  // namespace teller
