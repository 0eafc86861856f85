/*
 * Takes a card piece from held to falling to gone. From creation it copies each material the card
 * announces, and it attaches itself on every enable. BeGrinded then cuts it loose, hands it to
 * physics and starts a timed removal that runs on its own. Body, renderer and card may each be
 * absent and are skipped then, but Construct must have supplied the haptics before the piece is
 * ground.
 */
#include "crafting/Grindeable.h"

#include "crafting/CreditCardBehaviour.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Awaiters.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/services/Haptics.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Grindeable);

void Grindeable::Construct(Haptics& haptics) {
    this->haptics_ = &haptics;
}

void Grindeable::Reflect(Fields& f) {
    f("isGrinded", isGrinded);
    f("creditCard", creditCard);
    f("timeToDissapear", timeToDissapear);
}

void Grindeable::OnCreate() {
    rb = gameObject().GetComponent<Rigidbody>();
    render = gameObject().GetComponent<MeshRenderer>();
    if (creditCard)
        onSetMaterial_ = creditCard->SetMaterialEvent.Add(
            [this](const Asset<Material>& material) { OnSetMaterial(material); });
}

void Grindeable::OnEnable() {
    if (creditCard)
        creditCard->Attach(*this);
}

void Grindeable::OnSetMaterial(const Asset<Material>& material) {
    if (render)
        render->SetMaterial(material);
}

void Grindeable::BeGrinded() {
    transform().SetParent(nullptr, true);
    if (rb) {
        rb->useGravity = true;
        rb->UnfreezeAll();
    }
    if (creditCard)
        creditCard->Detach(*this);
    // The grinder tests this flag, so touching the piece again while it falls does nothing.
    isGrinded = true;
    haptics_->Light();
    DissapearAsync().Forget();
}

Task<> Grindeable::DissapearAsync() {
    co_await Delay(timeToDissapear);
    scene().Destroy(gameObject());
}

}  // namespace teller
