/*
 * Keeps the visibility callback for later hide and show calls.
 */
#include "platform/services/SocialNetwork.h"

namespace teller {

void SocialNetworkService::Initialize(InitCallback onInitialized,
                                      VisibilityCallback onVisibilityChanged) {
    onVisibility_ = std::move(onVisibilityChanged);
    initialized_ = !failInit_;
    // Runs on failure too, so initialized_ is set first: the callback can read the outcome from
    // isInitialized().
    if (onInitialized)
        onInitialized();
}

void SocialNetworkService::SimulateVisibility(bool isGameShown) {
    if (onVisibility_)
        onVisibility_(isGameShown);
}

}  // namespace teller
