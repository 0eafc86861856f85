/*
 * Gives a card its number when it is created and, when asked, flies it to the spot at the camera.
 */
#include "idcheck/IDCard.h"

#include "core/DataHolder.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {

TELLER_REGISTER_COMPONENT(IDCard);

void IDCard::Construct(DataHolder& dataHolder) {
    data = &dataHolder;
}

void IDCard::Reflect(Fields& f) {
    f("clientName", clientName);
    f("clientID", clientID);
    f("timeToMove", timeToMove);
    f("numberPattern", numberPattern_);
    f("numberLabel", numberLabel_);
    f("numberLabelPrefix", numberLabelPrefix_);
}

// Works on a copy of the pattern and leaves other characters alone, so "A-##" may become "A-07".
// It relies on Range leaving out its upper bound, since '0' + 10 would be ':'.
std::string IDCard::DrawNumber(const std::string& pattern, Random& random) {
    std::string number = pattern;
    for (char& c : number)
        if (c == '#')
            c = static_cast<char>('0' + random.Range(0, 10));
    return number;
}

void IDCard::OnCreate() {
    ct = DestroyToken();
    if (numberPattern_.empty())
        return;
    // Replaces the authored clientID, so ID() and the label give the same number.
    clientID = DrawNumber(numberPattern_, engine().random());
    if (numberLabel_)
        numberLabel_->SetText(numberLabelPrefix_ + clientID);
}

Task<> IDCard::FlyToCameraAsync() {
    ct.ThrowIfCancelled();
    Transform& spot = data->IDSpotAtCamera->transform();
    const Vec3 target = spot.position();
    // With the spot as parent, a local rotation of zero lines the card up with it.
    transform().SetParent(&spot, true);
    auto& tweens = engine().RequireSystem<TweenSystem>();
    tweens.Move(transform(), target, timeToMove);
    // Both tweens last timeToMove, so awaiting the turn covers the move as well.
    auto turn = tweens.RotateLocal(transform(), Vec3(0), timeToMove);
    co_await turn;
}

void IDCard::Validate(FieldErrors& errors) const {
    errors.RequireAtLeast("timeToMove", timeToMove, 0);
}

}  // namespace teller
