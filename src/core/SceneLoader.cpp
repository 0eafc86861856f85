/*
 * Starts loading a scene, reveals the boot screen, follows the load on a progress bar, then covers
 * the screen and allows the switch. The order matters: activation is held back from the start and
 * released only after the closing fade, so the change of scene happens under the cover.
 */
#include "core/SceneLoader.h"

#include <stdexcept>

#include "core/ScreenFader.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/world/SceneManager.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SceneLoader);

void SceneLoader::Reflect(Fields& f) {
    f("progressBar", progressBar);
    f("fader", fader);
}

Task<> SceneLoader::LoadSceneAsync(std::string sceneToLoad) {
    const std::shared_ptr<SceneLoadOperation> load =
        engine().RequireSystem<SceneManager>().LoadSceneAsync(std::move(sceneToLoad));
    // Held before the first wait; otherwise a quick load could bring the new scene in during the
    // fade.
    load->SetAllowSceneActivation(false);
    co_await fader->FadeOutAsync();
    while (load->progress() < 0.9f) {
        // A load that failed never gets there; the boot screen stays and the error is logged.
        if (load->failed())
            throw std::runtime_error(load->error());
        progressBar->fillAmount = load->progress();
        co_await NextFrame();
    }
    // The loop leaves at 0.9 or above without drawing that value, so the bar is filled by hand to
    // end complete.
    progressBar->fillAmount = 1;
    co_await fader->FadeInAsync();
    load->SetAllowSceneActivation(true);
}

}  // namespace teller
