#include "app/FpsOverlay.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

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

void FpsOverlay::OnRender(Engine& engine) {
    Renderer* renderer = engine.GetSystem<Renderer>();
    if (!renderer || !renderer->drawsPixels())
        return;
    if (!renderer->passTiming()) {
        renderer->SetPassTiming(true);
        return;
    }
    // The last frame's passes (this frame is not drawn yet).
    times_[frames_++ % kFrames] = renderer->passTimes();
    const std::size_t n = std::min(frames_, kFrames);
    auto median = [&](double RenderPassTimes::*pass) {
        std::array<double, kFrames> values{};
        for (std::size_t i = 0; i < n; ++i)
            values[i] = times_[i].*pass;
        std::nth_element(values.begin(), values.begin() + n / 2, values.begin() + n);
        return values[n / 2];
    };
    const std::string lines[] = {
        fmt::format("shadow {:.1f}  clear {:.1f}  opaque {:.1f}  blended {:.1f}",
                    median(&RenderPassTimes::shadow), median(&RenderPassTimes::clear),
                    median(&RenderPassTimes::opaque), median(&RenderPassTimes::blended)),
        fmt::format("resolve {:.1f}  interface {:.1f}  present {:.1f} ms",
                    median(&RenderPassTimes::resolve), median(&RenderPassTimes::interface),
                    median(&RenderPassTimes::present))};
    // Canvas units of the reference screen, 1920 high, as the overlay's panel is. At the top, in
    // the sky above the wallet: the buttons a player taps are all lower down.
    const float unit = static_cast<float>(engine.screen().height) / 1920.0f;
    const float bottom = 1920 - 12 - 92;
    ScreenRect back;
    back.size = {1050 * unit, 92 * unit};
    back.toScreen = ScreenPlacement({10 * unit, bottom * unit});
    back.color = {0, 0, 0, 0.63f};
    back.cornerRadius = 20 * unit;
    renderer->screen().AddRect(back);
    TextStyle style;
    style.size = 30 * unit;
    for (int i = 0; i < 2; ++i)
        renderer->screen().AddText(
            renderer->defaultFont(), lines[i], style, {1040 * unit, 40 * unit},
            ScreenPlacement({20 * unit, (bottom + 46 - 40 * i) * unit}), Color::White());
}

}  // namespace teller
