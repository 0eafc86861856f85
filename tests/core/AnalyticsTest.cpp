/*
 * Checks what the Analytics component does with the attribution, analytics and social services at
 * startup, and how it later reacts to visibility and pause changes. The services are handed over
 * with Construct and the key is set before the object is awakened; the tests then raise events and
 * read the effects from the services' counters, the log and the engine's time scale.
 */
#include <gtest/gtest.h>

#include "core/Analytics.h"
#include "core/GameFixture.h"

namespace teller {
namespace {

class AnalyticsStartup : public ::testing::Test {
protected:
    // Construct and the key come before Awaken, so the component has both when its startup runs.
    Analytics& Start(const std::string& key = "TESTKEY0123456789ABCDEFGHIJKLMNO") {
        GameObject& o = f.engine.activeScene()->Insert(std::make_unique<GameObject>("Analytics"));
        Analytics& a = o.AddComponent<Analytics>();
        a.Construct(f.attribution, f.analytics, f.social);
        a.attributionKey = key;
        f.engine.activeScene()->Awaken(o);
        return a;
    }
    fixture::GameFixture f;
};

TEST_F(AnalyticsStartup, ConnectsAttributionInitialisesAnalyticsAndTheSocialNetwork) {
    // Only the social network's outcome varies. When it fails, nothing is activated and a line is
    // logged, yet attribution and analytics must still come up.
    const struct {
        const char* name;
        bool alreadyInitialised;
        bool failing;
        int activations;
        bool logged;
    } cases[] = {
        {"first start", false, false, 1, false},
        {"already initialised", true, false, 1, false},
        {"failing initialisation", false, true, 0, true},
    };
    for (const auto& c : cases) {
        // A new world for each row, so the connection and activation counts start afresh.
        fixture::GameFixture fresh;
        // The earlier initialisation has to happen before Awaken to be found by the component.
        if (c.alreadyInitialised)
            fresh.social.Initialize({}, {});
        fresh.social.SetFailInitialization(c.failing);
        GameObject& o = fresh.engine.activeScene()->Insert(std::make_unique<GameObject>("A"));
        Analytics& a = o.AddComponent<Analytics>();
        a.Construct(fresh.attribution, fresh.analytics, fresh.social);
        a.attributionKey = "KEY";
        fresh.engine.activeScene()->Awaken(o);
        EXPECT_TRUE(fresh.attribution.IsKey("KEY")) << c.name;
        EXPECT_EQ(fresh.attribution.connections(), 1) << c.name;
        EXPECT_TRUE(fresh.analytics.isInitialized()) << c.name;
        EXPECT_EQ(fresh.social.activations(), c.activations) << c.name;
        EXPECT_EQ(fresh.logSink->Contains("failed to initialise"), c.logged) << c.name;
    }
}

// The object is neither in a scene nor awakened here, so this reads the key the component is
// created with.
TEST_F(AnalyticsStartup, TheKeyIsABuildSettingOfThirtyTwoCapitalsAndDigits) {
    GameObject o("A");
    const Analytics& a = o.AddComponent<Analytics>();
    ASSERT_EQ(a.attributionKey.size(), 32u);
    for (char ch : a.attributionKey)
        EXPECT_TRUE((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) << a.attributionKey;
}

TEST_F(AnalyticsStartup, HidingTheGameFreezesTimeAndShowingItResumes) {
    Start();
    f.social.SimulateVisibility(false);
    EXPECT_EQ(f.engine.time().timeScale(), 0);
    f.social.SimulateVisibility(true);
    EXPECT_EQ(f.engine.time().timeScale(), 1);
}

TEST_F(AnalyticsStartup, ComingBackToTheForegroundReconnectsAttribution) {
    Analytics& a = Start("KEY");
    f.engine.ApplicationPauseEvent.Raise(true);
    // The one connection is from startup; only the return from a pause adds the second.
    EXPECT_EQ(f.attribution.connections(), 1) << "pausing does nothing";
    f.engine.ApplicationPauseEvent.Raise(false);
    EXPECT_EQ(f.attribution.connections(), 2);
    f.engine.activeScene()->Destroy(a.gameObject());
    // A frame passes before the events are raised again, giving the removal time to complete. `a`
    // is not touched after this.
    f.Frames(1);
    f.engine.ApplicationPauseEvent.Raise(false);
    EXPECT_EQ(f.attribution.connections(), 2) << "a destroyed component listens no more";
    f.social.SimulateVisibility(false);
    EXPECT_EQ(f.engine.time().timeScale(), 1) << "nor does its visibility callback act";
}

}  // namespace
}  // namespace teller
