#pragma once
// Analytics: starts the outside services when the game scene is created — attribution,
// analytics and the social network — reconnects attribution whenever the application returns
// to the foreground, and freezes game time while the social network hides the game.

#include <string>

#include "platform/base/Event.h"
#include "platform/scene/Component.h"

namespace teller {

class AnalyticsService;
class AttributionService;
class SocialNetworkService;

class Analytics : public Component {
public:
    TELLER_COMPONENT(Analytics)
    Analytics();
    void Construct(AttributionService& attribution, AnalyticsService& analytics,
                   SocialNetworkService& social);
    void Reflect(Fields& f) override;

    // A setting of the build; the scene may override it.
    std::string attributionKey;

protected:
    void OnCreate() override;

private:
    void OnInitialized();
    void OnGameVisibilityChanged(bool isGameShown);
    void OnApplicationPause(bool paused);

    Subscription pauseHandler_;
    AttributionService* attribution_ = nullptr;
    AnalyticsService* analytics_ = nullptr;
    SocialNetworkService* social_ = nullptr;
};

// Screen orientation presets; nothing in the game calls them.
struct OrientationSetter {
    static void SetLandscapelOrientation(struct Screen& screen);
    static void SetPortraitOrientation(struct Screen& screen);
};

}  // namespace teller
