#pragma once
// Attribution: the install-attribution service. The local implementation keeps the key it was
// asked for (never logged) and counts connections, which a remote one would report.

#include <string>

namespace teller {

class AttributionService {
public:
    // The service instance for a key; asking again with the same key gives the same instance.
    AttributionService& InstanceFor(const std::string& key);
    void Connect();

    bool hasKey() const { return !key_.empty(); }
    bool IsKey(const std::string& key) const { return key_ == key; }
    int connections() const { return connections_; }

private:
    std::string key_;
    int connections_ = 0;
};

}  // namespace teller
