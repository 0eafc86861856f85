#pragma once
// SocialNetwork: the social-network service. It can hide the game (an overlay), which the game
// answers by freezing time. The local implementation initialises at once and records
// activations; tests drive the hide/show callback through SimulateVisibility.

#include <functional>

namespace teller {

class SocialNetworkService {
public:
    using InitCallback = std::function<void()>;
    using VisibilityCallback = std::function<void(bool isGameShown)>;

    bool isInitialized() const { return initialized_; }
    void Initialize(InitCallback onInitialized, VisibilityCallback onVisibilityChanged);
    void ActivateApp() { ++activations_; }

    int activations() const { return activations_; }
    // Makes initialisation fail, for the failure path.
    void SetFailInitialization(bool fail) { failInit_ = fail; }
    void SimulateVisibility(bool isGameShown);

private:
    bool initialized_ = false;
    bool failInit_ = false;
    int activations_ = 0;
    VisibilityCallback onVisibility_;
};

}  // namespace teller
