/*
 * Construct stores the three services by pointer, and OnCreate uses them without a check, so
 * Construct has to run first. OnCreate connects attribution, starts analytics, then either
 * activates the social network at once or leaves that to the OnInitialized callback. The
 * orientation presets share no state with the component and only write to the Screen passed in.
 */
#include "core/Analytics.h"

#include "core/BuildSettings.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/services/Analytics.h"
#include "platform/services/Attribution.h"
#include "platform/services/SocialNetwork.h"

namespace teller {

TELLER_REGISTER_COMPONENT(Analytics);

Analytics::Analytics() : attributionKey(kAttributionKey) {}

void Analytics::Construct(AttributionService& attributionService,
                          AnalyticsService& analyticsService, SocialNetworkService& socialService) {
    attribution_ = &attributionService;
    analytics_ = &analyticsService;
    social_ = &socialService;
}

void Analytics::Reflect(Fields& f) {
    f("attributionKey", attributionKey);
}

void Analytics::OnCreate() {
    attribution_->InstanceFor(attributionKey).Connect();
    analytics_->Initialize();
    if (social_->isInitialized()) {
        social_->ActivateApp();
    } else {
        // The social service may call back after this component is gone, so both callbacks hold a
        // Ref and test it before use.
        Ref<Analytics> self(this);
        social_->Initialize(
            [self] {
                if (self)
                    self->OnInitialized();
            },
            [self](bool shown) {
                if (self)
                    self->OnGameVisibilityChanged(shown);
            });
    }
    pauseHandler_ =
        engine().ApplicationPauseEvent.Add([this](bool paused) { OnApplicationPause(paused); });
}

// A call here does not prove success, so the state is asked again; a failure is only logged and
// the game carries on.
void Analytics::OnInitialized() {
    if (social_->isInitialized())
        social_->ActivateApp();
    else
        engine().log().Warning("Social network service failed to initialise");
}

void Analytics::OnGameVisibilityChanged(bool isGameShown) {
    // Showing the game sets the scale to 1, whatever it was before the game was hidden.
    engine().time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

void Analytics::OnApplicationPause(bool paused) {
    if (!paused)
        attribution_->InstanceFor(attributionKey).Connect();
}

void OrientationSetter::SetLandscapelOrientation(Screen& screen) {
    screen.orientation = ScreenOrientation::LandscapeLeft;
    screen.autorotateToLandscapeLeft = true;
    screen.autorotateToLandscapeRight = true;
    screen.autorotateToPortrait = false;
    screen.autorotateToPortraitUpsideDown = false;
}

void OrientationSetter::SetPortraitOrientation(Screen& screen) {
    screen.orientation = ScreenOrientation::Portrait;
    screen.autorotateToLandscapeLeft = false;
    screen.autorotateToLandscapeRight = false;
    screen.autorotateToPortrait = true;
    screen.autorotateToPortraitUpsideDown = true;
}

}  // namespace teller
