#pragma once
// EventHandler: a project-wide event hub that outlives the game scene.

#include "platform/base/Event.h"
#include "platform/reflect/Fields.h"

namespace teller {

class IDCard;

class EventHandler {
public:
    static constexpr std::string_view kTypeName = "EventHandler";
    Event<IDCard&> IDInstantiatedEvent;

    // Raises IDInstantiatedEvent when it has handlers.
    void IDInstantiated(IDCard& id) { IDInstantiatedEvent.Raise(id); }
    void Reflect(Fields&) {}
};

}  // namespace teller
