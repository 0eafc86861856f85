#include "platform/render/Renderer.h"

#include "platform/render/VirtualCamera.h"

namespace teller {

void Renderer::OnLateUpdate(Engine& engine) {
    if (Scene* scene = engine.activeScene())
        ApplyVirtualCamera(*scene);
}

void Renderer::OnRender(Engine& engine) {
    Scene* scene = engine.activeScene();
    if (scene && collects()) {
        collector_.Build(*scene, engine.screen().width, engine.screen().height, list_);
    } else {
        list_ = {};
    }
    list_.screen = &screen_;
    list_.stats.screenQuads = static_cast<int>(screen_.quads().size());
    Draw(engine, list_);
    ++framesRendered_;
    if (!captures_.empty()) {
        const Image frame = ReadFrame();
        auto waiting = std::move(captures_);
        captures_.clear();
        for (auto& done : waiting)
            done(frame);
    }
    screen_.Clear();
}

Font& Renderer::defaultFont() {
    if (!defaultFont_)
        defaultFont_ = LoadFont(FindFontFile(kDefaultFontFile));
    return *defaultFont_;
}

void Renderer::RequestCapture(std::function<void(const Image&)> done) {
    captures_.push_back(std::move(done));
}

void CaptureNextFrameToPng(Engine& engine, Renderer& renderer, std::string path,
                           std::function<void(bool written)> done) {
    renderer.RequestCapture(
        [&engine, path = std::move(path), done = std::move(done)](const Image& frame) {
            std::string error;
            const bool ok = frame.empty() ? (error = "this renderer draws no pixels", false)
                                          : WritePng(path, frame, &error);
            if (!ok)
                engine.log().Error("screenshot " + path + ": " + error);
            if (done)
                done(ok);
        });
}

}  // namespace teller
