#include "app/FpsOverlay.h"

#include <stdexcept>

#include "platform/world/Instantiate.h"
#include "platform/world/SceneManager.h"

namespace teller {

FpsOverlay::FpsOverlay(SceneManager& scenes)
    : scenes_(scenes), overlay_(ReadScene(scenes.assets(), kSceneName)) {
    for (const auto& t : overlay_.templates)
        if (t->name() == kTemplateName)
            template_ = t.get();
    if (!template_)
        throw std::runtime_error(overlay_.file + ": no template \"" + kTemplateName + "\"");
}

void FpsOverlay::OnSceneActivated(Engine&, Scene& scene) {
    // Its components ask for no scene service, so the project container serves them.
    di::Instantiate(scenes_.projectContainer(), scene, *template_, Vec3(0));
}

}  // namespace teller
