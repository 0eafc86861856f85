#pragma once
// SceneLoader: the boot sequence. It loads the game scene in the background behind the boot
// screen, fills the progress bar meanwhile, covers the screen and lets the game scene in.

#include <string>
#include <string_view>

#include "platform/runtime/SequenceComponent.h"
#include "platform/runtime/Task.h"
#include "platform/ui/Image.h"

namespace teller {

class ScreenFader;

class SceneLoader : public SequenceComponent {
public:
    TELLER_COMPONENT(SceneLoader)
    static constexpr std::string_view SCENE_TO_LOAD = "Game";

    void Reflect(Fields& f) override;
    Task<> LoadSceneAsync(std::string sceneToLoad);

protected:
    void OnStart() override { LoadSceneAsync(std::string(SCENE_TO_LOAD)).Forget(); }

private:
    Ref<Image> progressBar;
    Ref<ScreenFader> fader;
};

}  // namespace teller
