/*
 * Runs the renderer's share of each frame. The late update applies the virtual camera, then the
 * render phase warms up for a scene read ahead, rebuilds the frame's list, draws it, runs the
 * overlay and hands the pixels to waiting captures, in that order. The warm-up and the interface
 * share the fonts and pictures kept here, which are loaded at first use.
 */
#include "platform/render/Renderer.h"

#include "platform/render/TextMesh.h"
#include "platform/render/VirtualCamera.h"
#include "platform/world/SceneManager.h"

namespace teller {

void Renderer::OnLateUpdate(Engine& engine) {
    if (Scene* scene = engine.activeScene())
        ApplyVirtualCamera(*scene);
}

void Renderer::PrepareAhead(Engine& engine) {
    const SceneManager* scenes = engine.GetSystem<SceneManager>();
    const PreparedScene* next = scenes ? scenes->readAhead() : nullptr;
    // The pointer alone tells one prepared scene from the next, so gathering runs once per scene
    // and its result serves every later warm-up frame. When the scene goes away, next is null and
    // the old list is dropped.
    if (next != aheadOf_) {
        aheadOf_ = next;
        warmed_ = false;
        warmFrames_ = 0;
        ahead_ = {};
        if (next) {
            GatherAhead(next->roots, ahead_);
            GatherTextAhead(next->roots, defaultFont(), ahead_);
            for (const AheadGatherer& gather : gatherers_)
                gather(next->roots, ahead_);
            // Their pictures go first on the decoding threads; the warm-up waits for each.
            for (const MeshDraw& d : ahead_.opaque)
                if (d.material && d.material->texture)
                    d.material->texture->DecodeSoon();
            for (const BlendedDraw& b : ahead_.blended)
                if (b.mesh.material && b.mesh.material->texture)
                    b.mesh.material->texture->DecodeSoon();
            for (const std::string& path : ahead_.pictures)
                if (const std::shared_ptr<Texture> picture = TextureAt(engine, path))
                    picture->DecodeSoon();
        }
    }
    // A skipped first frame leaves warmFrames_ and warmed_ as they were, so WarmUp still starts at
    // frame 0 once the same active scene comes round again.
    const void* active = engine.activeScene();
    const bool sceneFirstFrame = active != lastDrawnScene_;
    lastDrawnScene_ = active;
    if (next && !warmed_ && !sceneFirstFrame)
        warmed_ = WarmUp(engine, ahead_, warmFrames_++);
}

void Renderer::OnRender(Engine& engine) {
    // Runs before the list is built and drawn, so warm-up work is done ahead of this frame's Draw.
    if (drawsPixels())
        PrepareAhead(engine);
    Scene* scene = engine.activeScene();
    if (scene && collects()) {
        collector_.Build(*scene, engine.screen().width, engine.screen().height, list_);
    } else {
        // Resetting the whole list would also free the storage of screens, so that vector is moved
        // out first and put back after.
        std::vector<const ScreenDrawList*> screens = std::move(list_.screens);
        list_ = {};
        list_.screens = std::move(screens);  // keeps its room: a frame allocates nothing
        interface_.Clear();
    }
    // The list holds pointers to these two members, not copies, so what they contain must stay put
    // until Draw returns. Later entries are drawn over earlier ones.
    list_.screens.assign({&interface_, &screen_});
    list_.stats.screenQuads = static_cast<int>(interface_.quads().size() + screen_.quads().size());
    Draw(engine, list_);
    if (overlay_)
        overlay_(engine);
    ++framesRendered_;
    if (!captures_.empty()) {
        const PixelImage frame = ReadFrame();
        // The requests are moved out before any callback runs, so a callback that asks for another
        // capture adds to the emptied member and gets the next frame, and the loop's vector does
        // not change under it.
        auto waiting = std::move(captures_);
        captures_.clear();
        for (auto& done : waiting)
            done(frame);
    }
    // The interface's list stays for inspection until the interface system refills it.
    screen_.Clear();
}

void Renderer::TakeFacesAhead() {
    if (!facesAhead_.valid())
        return;
    try {
        // get() waits for the reading thread, rethrows its exception and leaves the future invalid
        // either way, so the check above lets this happen once for each future set. A face that
        // was already set is kept.
        auto [regular, bold] = facesAhead_.get();
        if (!defaultFont_)
            defaultFont_ = std::move(regular);
        if (!boldFont_)
            boldFont_ = std::move(bold);
    } catch (const std::exception&) {
        // Read again at the use, which reports it.
    }
}

// Faces read ahead are taken first, and the file is loaded here only if there is still no face. An
// exception from that load goes to the caller.
Font& Renderer::defaultFont() {
    TakeFacesAhead();
    if (!defaultFont_)
        defaultFont_ = LoadFont(FindFontFile(kDefaultFontFile));
    return *defaultFont_;
}

Font& Renderer::boldFont() {
    TakeFacesAhead();
    if (!boldFont_)
        boldFont_ = LoadFont(FindFontFile(kBoldFontFile));
    return *boldFont_;
}

void Renderer::KeepNewGlyphs() {
    for (const std::shared_ptr<Font>& font : {defaultFont_, boldFont_})
        if (font)
            font->KeepNewGlyphs();
    for (const auto& [path, font] : fonts_)
        if (font)
            font->KeepNewGlyphs();
}

std::shared_ptr<Texture> Renderer::TextureAt(Engine& engine, const std::string& path) {
    // A stored null counts as found, so a picture that failed to load is neither tried nor logged
    // again.
    if (auto it = textures_.find(path); it != textures_.end())
        return it->second;
    std::shared_ptr<Texture> texture;
    try {
        SceneManager* scenes = engine.GetSystem<SceneManager>();
        if (path.starts_with("builtin:"))
            texture = LoadTextureOrBuiltin(path);
        else if (scenes && scenes->assets().HasLoader(Texture::kAssetKind))
            texture = std::static_pointer_cast<Texture>(scenes->assets().Load<Texture>(path).data);
        else
            texture = LoadTexture(AssetRoot::Default().File(path).string());
    } catch (const std::exception& e) {
        engine.log().Error(std::string("interface picture: ") + e.what());
    }
    // Stored after a failure too, with a null pointer, which is what the lookup above relies on.
    textures_[path] = texture;
    return texture;
}

Font& Renderer::FontAt(Engine& engine, const std::string& path, bool bold) {
    if (path.empty())
        return bold ? boldFont() : defaultFont();
    auto it = fonts_.find(path);
    if (it == fonts_.end()) {
        std::shared_ptr<Font> font;
        try {
            SceneManager* scenes = engine.GetSystem<SceneManager>();
            if (scenes && scenes->assets().HasLoader(Font::kAssetKind))
                font = std::static_pointer_cast<Font>(scenes->assets().Load<Font>(path).data);
            else
                font = LoadFont(AssetRoot::Default().File(path).string());
        } catch (const std::exception& e) {
            engine.log().Error(std::string("interface font: ") + e.what());
        }
        it = fonts_.emplace(path, font).first;
    }
    // A null entry marks a face that failed to load; the regular default stands in for it, even
    // when bold was asked for.
    return it->second ? *it->second : defaultFont();
}

void Renderer::RequestCapture(std::function<void(const PixelImage&)> done) {
    captures_.push_back(std::move(done));
}

void CaptureNextFrameToPng(Engine& engine, Renderer& renderer, std::string path,
                           std::function<void(bool written)> done) {
    // The engine is captured by reference and must outlive the request, while the path and
    // callback are moved in, since this function returns before the frame is drawn.
    renderer.RequestCapture(
        [&engine, path = std::move(path), done = std::move(done)](const PixelImage& frame) {
            std::string error;
            // The comma expression sets the error text and yields false, so an empty frame is
            // reported like a failed write without touching the file.
            const bool ok = frame.empty() ? (error = "this renderer draws no pixels", false)
                                          : WritePng(path, frame, &error);
            if (!ok)
                engine.log().Error("screenshot " + path + ": " + error);
            if (done)
                done(ok);
        });
}

}  // namespace teller
