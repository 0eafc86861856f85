#pragma once
// GlesRenderer: draws the scene with OpenGL ES 3.0 into the current context's default
// framebuffer, at the engine's screen size.
//
// Per frame: a shadow map from the sun (depth only), the opaque meshes front to back, the
// blended meshes, sprites and particles back to front, then the interface's screen list on top.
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
    int shadowMapSize = 2048;
};

class GlesRenderer : public Renderer {
public:
    explicit GlesRenderer(GlesRendererOptions options = {});
    ~GlesRenderer() override;

    bool drawsPixels() const override { return true; }
    // The GL version and renderer strings, for logs.
    std::string description() const;

protected:
    void Draw(Engine& engine, const RenderList& list) override;
    PixelImage ReadFrame() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace teller
