#pragma once
// IDCard: the card a client shows at the counter, with the client's name and number.
// It can fly to a spot in front of the camera.

#include <string>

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

protected:
    void OnCreate() override { ct = DestroyToken(); }

private:
    std::string clientName;
    std::string clientID;
    float timeToMove = 1;
    DataHolder* data = nullptr;
    CancellationToken ct;
};

}  // namespace teller
