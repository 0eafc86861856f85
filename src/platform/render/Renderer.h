#pragma once
// Renderer: the engine system that draws the active scene, and its shared duties.
//
// Every renderer, the null one included, copies the live virtual camera onto the scene's camera
// in LateUpdate and owns the default fonts. Each frame it gathers the scene (RenderList) and
// draws over it what other systems put in its screen lists during the render phase (they run
// before it): interfaceList() for the on-screen interface, which the interface system fills, then
// screen() for anything else. It knows nothing of widgets. The GLES
// renderer draws; the null renderer draws nothing, and can keep the frame for inspection.
//
//     Renderer& renderer = device.Attach(engine);
//     renderer.RequestCapture([](const PixelImage& frame) { WritePng("shot.png", frame); });

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "platform/render/Font.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderList.h"
#include "platform/render/ScreenDrawList.h"
#include "platform/runtime/Engine.h"

namespace teller {

// Milliseconds each pass of the last frame took, when timing is on (a renderer that draws
// waits for each pass to finish, so the timing itself slows the frame a little).
struct RenderPassTimes {
    double shadow = 0, clear = 0, opaque = 0, blended = 0, resolve = 0, interface = 0, present = 0;
    double total() const {
        return shadow + clear + opaque + blended + resolve + interface + present;
    }
};

class Renderer : public EngineSystem {
public:
    static constexpr const char* kDefaultFontFile = "DejaVuSans.ttf";
    static constexpr const char* kBoldFontFile = "DejaVuSans-Bold.ttf";
    static constexpr int kOrder = 1000;  // last in every phase

    int order() const override { return kOrder; }
    void OnLateUpdate(Engine& engine) override;
    void OnRender(Engine& engine) override;

    // Whether this renderer makes pixels (false for the null renderer).
    virtual bool drawsPixels() const = 0;

    ScreenDrawList& screen() { return screen_; }
    ScreenDrawList& interfaceList() { return interface_; }
    // Whether this frame's lists are wanted at all (the null renderer wants none unless kept
    // for inspection), so that nobody fills them for nothing.
    bool gathers() const { return collects(); }
    Font& defaultFont();
    Font& boldFont();
    void SetDefaultFont(std::shared_ptr<Font> font) { defaultFont_ = std::move(font); }
    void SetBoldFont(std::shared_ptr<Font> font) { boldFont_ = std::move(font); }
    // The default and bold faces as read on another thread: taken at the first use of either,
    // waiting for them then. A face that could not be read is read again there, and reported.
    using FacesAhead = std::future<std::pair<std::shared_ptr<Font>, std::shared_ptr<Font>>>;
    void SetFacesAhead(FacesAhead faces) { facesAhead_ = std::move(faces); }
    // Each face's glyphs baked in this run go into its glyph cache (Font::KeepNewGlyphs).
    void KeepNewGlyphs();
    // Pictures and faces named by asset path, through the scene manager's asset library when
    // there is one (else read from the asset root); kept once found. A missing one is logged
    // once and gives null (the default face for fonts).
    std::shared_ptr<Texture> TextureAt(Engine& engine, const std::string& path);
    Font& FontAt(Engine& engine, const std::string& path, bool bold);

    // What a scene read ahead will draw that the renderer cannot see in it itself (the
    // interface's pictures, added by the interface system), called with the read scene's objects
    // as its warm-up starts.
    using AheadGatherer = std::function<void(const std::vector<std::unique_ptr<GameObject>>& roots,
                                             RenderList& ahead)>;
    void AddAheadGatherer(AheadGatherer gather) { gatherers_.push_back(std::move(gather)); }

    // Calls `done` with the next frame's pixels once it is drawn (an empty image from a renderer
    // that draws nothing).
    void RequestCapture(std::function<void(const PixelImage&)> done);
    // Drawn over each frame after the scene and the interface, before a capture reads it
    // (developer tools). One overlay; an empty one removes it.
    void SetOverlay(std::function<void(Engine&)> overlay) { overlay_ = std::move(overlay); }
    const RenderStats& stats() const { return list_.stats; }
    const RenderList& lastFrame() const { return list_; }
    std::int64_t framesRendered() const { return framesRendered_; }

    // Per-pass timing (off by default); the device adds the time it takes to show the frame.
    void SetPassTiming(bool on) { passTiming_ = on; }
    bool passTiming() const { return passTiming_; }
    RenderPassTimes& passTimes() { return passTimes_; }
    const RenderPassTimes& passTimes() const { return passTimes_; }

protected:
    // Whether this frame's scene should be gathered at all.
    virtual bool collects() const { return true; }
    virtual void Draw(Engine& engine, const RenderList& list) = 0;
    // The frame's pixels after Draw; empty when there are none.
    virtual PixelImage ReadFrame() { return {}; }
    // Gets ready for a scene that is read and about to be shown (what GatherAhead found in it),
    // a little in each frame before that frame's Draw, so that its first frames cost no more
    // than the others. `frame` counts the calls for this scene from 0. Returns true once there
    // is nothing more to do for it. Not called in the active scene's first frame, which draws
    // everything of its own for the first time.
    virtual bool WarmUp(Engine& engine, const RenderList& ahead, int frame) {
        (void)engine;
        (void)ahead;
        (void)frame;
        return true;
    }

private:
    void PrepareAhead(Engine& engine);

    RenderCollector collector_;
    // The scene being warmed up for, and what it will draw.
    const void* aheadOf_ = nullptr;
    RenderList ahead_;
    std::vector<AheadGatherer> gatherers_;
    int warmFrames_ = 0;
    bool warmed_ = false;
    const void* lastDrawnScene_ = nullptr;
    RenderList list_;
    ScreenDrawList interface_;
    ScreenDrawList screen_;
    void TakeFacesAhead();

    std::shared_ptr<Font> defaultFont_, boldFont_;
    FacesAhead facesAhead_;
    std::map<std::string, std::shared_ptr<Texture>> textures_;
    std::map<std::string, std::shared_ptr<Font>> fonts_;
    std::vector<std::function<void(const PixelImage&)>> captures_;
    std::function<void(Engine&)> overlay_;
    std::int64_t framesRendered_ = 0;
    bool passTiming_ = false;
    RenderPassTimes passTimes_;
};

// Writes the next frame to a PNG; reports failures to the engine's log.
void CaptureNextFrameToPng(Engine& engine, Renderer& renderer, std::string path,
                           std::function<void(bool written)> done = {});

}  // namespace teller
