#pragma once
// GlesRenderer: draws the scene with OpenGL ES 3.0 into the current context's default
// framebuffer, at the engine's screen size.
//
// Per frame: a shadow map from the sun (depth only, at the light's size, and only when a caster
// moved or the sun's view changed; the casters that keep still are kept in a map of their own,
// copied under the moving ones), the opaque meshes front to back (each with the cheapest program
// its material allows), the blended meshes, sprites and particles back to front, then the
// interface's screen lists on top. Under a big opaque interface panel the meshes are not drawn at
// all, and under a cover of the whole window there is no 3D view. The 3D view is anti-aliased by
// multisampling: drawn into a multisampled framebuffer at the camera's render scale of the
// screen, then resolved (and stretched) into the window, which has one sample and no depth buffer
// (a multisampled window costs far more to clear and show on software GL); a scaled view is
// stretched by one textured triangle, which leaves the window alone under a big opaque panel.
// The interface is drawn
// into the window at full size, its edges smoothed by its own shader. `msaaSamples` 0 turns
// multisampling off. GPU copies of meshes and textures are
// made on first use and dropped when their asset goes; a texture whose version moves on is uploaded
// again. Meshes are treated as immutable: give a MeshFilter a new mesh to change its shape.
//
// While a scene is read ahead (the game scene behind the boot screen), the renderer gets ready
// for it over the frames before it is shown: its frame targets made, its meshes and textures
// uploaded, and each program drawn once in each state that scene's frames use, all clipped to
// one pixel that the frame then draws over. Software GL compiles a shader for each new state at
// its first draw; done here, one new state a frame, the scene's first frame pays for none.
//
// It needs a current GLES 3 context for its whole life (the device makes one): destroy the
// engine, and with it the renderer, before the device.

#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace teller {

struct GlesRendererOptions {
    int msaaSamples = 4;  // clamped to what the driver offers; 0: no anti-aliasing
};

class GlesRenderer : public Renderer {
public:
    explicit GlesRenderer(GlesRendererOptions options = {});
    ~GlesRenderer() override;

    bool drawsPixels() const override { return true; }
    // The GL version and renderer strings, for logs.
    std::string description() const;
    // Samples per pixel of the frame as drawn (1 without anti-aliasing).
    int samples() const;
    // Changes the anti-aliasing from the next frame on (0: off), as a settings menu would.
    void SetAntiAliasing(int samples);
    // A frame's floor, for benchmarks: the 3D view's frame at this scale cleared and resolved
    // into the window as a frame would be, with nothing drawn.
    void DrawEmptyFrame(int width, int height, float renderScale);
    // Draws into the shadow map every frame rather than only after a caster moved (to measure
    // what that saves).
    void SetShadowReuse(bool reuse);

protected:
    void Draw(Engine& engine, const RenderList& list) override;
    PixelImage ReadFrame() override;
    bool WarmUp(Engine& engine, const RenderList& ahead, int frame) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace teller
