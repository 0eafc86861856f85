/*
 * Turns a progression status into the lower-case word stored with its event.
 */
#include "platform/services/Analytics.h"

namespace teller {

std::string_view ToString(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    // Reached only by a value outside the enum.
    return "unknown";
}

}  // namespace teller
