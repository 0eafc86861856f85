/*
 * Holds a single key: a new one replaces the old, while the connection count runs on.
 */
#include "platform/services/Attribution.h"

namespace teller {

AttributionService& AttributionService::InstanceFor(const std::string& key) {
    key_ = key;
    return *this;
}

void AttributionService::Connect() {
    ++connections_;
}

}  // namespace teller
