#pragma once
// TestCore: a 3D object with a collider that wins, loses or restarts the level when pressed:
// a stand-in for a level's real goal while the frame around it is built and tested.

#include "platform/base/Object.h"
#include "platform/input/PointerListener.h"
#include "platform/reflect/Fields.h"
#include "platform/scene/Component.h"

namespace teller {

enum class TypeButton { Win = 0, Lose = 1, Restart = 2 };

}  // namespace teller

TELLER_ENUM(teller::TypeButton, "Win", "Lose", "Restart");

namespace teller {

class LevelManager;

class TestCore : public Component, public PointerListener {
public:
    TELLER_COMPONENT(TestCore)
    void Reflect(Fields& f) override;
    void Construct(Ref<LevelManager> levelManager);

    ::teller::TypeButton TypeButton = ::teller::TypeButton::Lose;

    void OnPointerDown(const PointerEvent&) override;

private:
    Ref<LevelManager> levelManager_;
};

}  // namespace teller
