#pragma once
// IDCard: the card a client shows at the counter, with the client's name and number.
// It can fly to a spot in front of the camera.
//
// With a `numberPattern` the number is drawn for each card made: every '#' of the pattern
// becomes a random digit, and `numberLabel` shows it after `numberLabelPrefix`. Without one the
// template's own `clientID` stays.

#include <string>

#include "platform/base/Random.h"
#include "platform/render/TextMesh.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"

namespace teller {

class DataHolder;

class IDCard : public Component {
public:
    TELLER_COMPONENT(IDCard)
    void Construct(DataHolder& data);
    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    const std::string& ClientName() const { return clientName; }
    const std::string& ID() const { return clientID; }
    Task<> FlyToCameraAsync();

    // The pattern with each '#' replaced by a digit drawn from `random`.
    static std::string DrawNumber(const std::string& pattern, Random& random);

protected:
    void OnCreate() override;

private:
    std::string clientName;
    std::string clientID;
    std::string numberPattern_;
    Ref<TextMesh> numberLabel_;
    std::string numberLabelPrefix_;
    float timeToMove = 1;
    DataHolder* data = nullptr;
    CancellationToken ct;
};

}  // namespace teller
