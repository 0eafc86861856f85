#include "platform/di/ComponentRegistry.h"

#include <stdexcept>

namespace teller {

ComponentRegistry& ComponentRegistry::Instance() {
    // The registry is filled by static registrations before main; a function-local static keeps
    // it alive and constructed in time for them.
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Add(ComponentType type) {
    if (types_.count(type.name))
        throw std::logic_error("component type registered twice: " + type.name);
    std::string name = type.name;
    types_.emplace(std::move(name), std::move(type));
}

const ComponentType* ComponentRegistry::Find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : &it->second;
}

}  // namespace teller
