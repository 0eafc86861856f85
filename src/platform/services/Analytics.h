#pragma once
// AnalyticsService: where the game's progression and design events go.
//
// Progression events carry a status (start, complete, fail) and a name; design events a name and
// a 32-bit float value. The local implementation stores every event in the player's database
// (table analytics_events); a remote one would send them on.

#include <string>
#include <string_view>

namespace teller {

enum class ProgressionStatus { Start, Complete, Fail };

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual bool isInitialized() const = 0;
    virtual void ProgressionEvent(ProgressionStatus status, std::string_view name) = 0;
    virtual void DesignEvent(std::string_view name, float value) = 0;
};

std::string_view ToString(ProgressionStatus status);

}  // namespace teller
