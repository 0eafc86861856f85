#pragma once
// A small world for game-core tests: an engine with a scene, the player's database in a
// temporary folder, and the local services on top of it.

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/Engine.h"
#include "platform/services/AnalyticsRows.h"
#include "platform/services/Attribution.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialNetwork.h"
#include "platform/services/StoredAnalytics.h"
#include "platform/store/Database.h"
#include "platform/store/KeyValueStore.h"
#include "platform/store/SaveStatus.h"
#include "platform/store/StoreTestSupport.h"  // tests/platform/store

namespace teller::fixture {

class GameFixture {
public:
    GameFixture() : store(folder / "teller.db"), analytics(folder / "teller.db") {
        logSink = std::make_shared<MemoryLogSink>();
        engine.log().AddSink(logSink);
        engine.log().SetStderr(false);
        engine.NewScene("Test");
        store.SetSaveStatus(&saveStatus);
    }

    std::vector<AnalyticsRow> Rows() { return ReadAnalyticsRows(folder / "teller.db"); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.Frame(1.0f / 60.0f);
    }

    TempFolder folder;
    KeyValueStore store;
    StoredAnalytics analytics;
    SaveStatus saveStatus;
    AttributionService attribution;
    SocialNetworkService social;
    Haptics haptics;
    std::shared_ptr<MemoryLogSink> logSink;
    Engine engine{EngineOptions{7, true}};
};

}  // namespace teller::fixture
