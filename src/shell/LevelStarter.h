#pragma once
// LevelStarter: the shell's entry scene. Before its first frame it asks its LevelLoader for the
// scene of the stored level, so a player comes back to the level they left.

#include "platform/reflect/Asset.h"
#include "platform/scene/Component.h"
#include "shell/LevelLoader.h"

namespace teller {

class KeyValueStore;

class LevelStarter : public Component {
public:
    TELLER_COMPONENT(LevelStarter)
    void Reflect(Fields& f) override { f("levelLoader", levelLoader_); }
    void Construct(KeyValueStore& store);

protected:
    void OnStart() override;

private:
    Asset<LevelLoader> levelLoader_;
    KeyValueStore* store_ = nullptr;
};

}  // namespace teller
