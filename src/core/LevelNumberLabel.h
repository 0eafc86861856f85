#pragma once
// LevelNumberLabel: a label that says which level is being played ("Level 7"), set each time its
// object is shown. The level played is the one after those completed.

#include <string>

#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace teller {

class LevelCounter;

class LevelNumberLabel : public Component {
public:
    TELLER_COMPONENT(LevelNumberLabel)
    void Construct(LevelCounter& counter);
    void Reflect(Fields& f) override;

    static std::string Format(const std::string& prefix, int completedLevels);

protected:
    void OnEnable() override;

private:
    Ref<Text> label_;
    std::string prefix_;
    LevelCounter* counter = nullptr;
};

}  // namespace teller
