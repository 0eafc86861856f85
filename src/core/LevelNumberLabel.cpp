/*
 * Writes the number of the level being played into a text label when the component is enabled,
 * reading the count afresh from LevelCounter each time.
 */
#include "core/LevelNumberLabel.h"

#include "core/LevelCounter.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(LevelNumberLabel);

void LevelNumberLabel::Construct(LevelCounter& levelCounter) {
    counter = &levelCounter;
}

void LevelNumberLabel::Reflect(Fields& f) {
    f("label", label_);
    f("prefix", prefix_);
}

std::string LevelNumberLabel::Format(const std::string& prefix, int completedLevels) {
    // The prefix is joined as it is, so it must bring its own space: "Level " with 6 completed
    // gives "Level 7".
    return prefix + std::to_string(completedLevels + 1);
}

void LevelNumberLabel::OnEnable() {
    if (label_ && counter)
        label_->text = Format(prefix_, counter->CompletedLevels());
}

}  // namespace teller
