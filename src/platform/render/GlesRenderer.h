#pragma once
// GlesRenderer: draws the scene with OpenGL ES 3.0 into the current context's default
// framebuffer, at the engine's screen size.
//
// Per frame: a shadow map from the sun (depth only), the opaque meshes front to back, the
// blended meshes, sprites and particles back to front, then the interface's screen list on top.
// Edges are anti-aliased by multisampling: when the window's framebuffer has no samples of its
// own, the frame is drawn into a multisampled framebuffer of the screen's size and resolved
// into the window at the end (`msaaSamples` 0 turns it off).
// GPU copies of meshes and textures are made on first use and dropped when their asset goes;
// a texture whose version moves on is uploaded again. Meshes are treated as immutable: give a
// MeshFilter a new mesh to change its shape.
//
// It needs a current GLES 3 context for its whole life (the device makes one): destroy the
// engine, and with it the renderer, before the device.

#include <memory>
#include <string>

#include "platform/render/Renderer.h"

namespace teller {

struct GlesRendererOptions {
    int shadowMapSize = 1024;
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

protected:
    void Draw(Engine& engine, const RenderList& list) override;
    PixelImage ReadFrame() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace teller
