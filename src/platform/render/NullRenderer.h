#pragma once
// NullRenderer: the renderer of headless runs. It keeps the renderer's duties that the game
// relies on (the virtual camera copy, the interface's draw list, fonts) and draws nothing.
// With `collectScene` it still gathers each frame's RenderList, for tests to look at.

#include "platform/render/Renderer.h"

namespace teller {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(bool collectScene = false) : collectScene_(collectScene) {}
    bool drawsPixels() const override { return false; }
    void SetCollectScene(bool collect) { collectScene_ = collect; }

protected:
    bool collects() const override { return collectScene_; }
    void Draw(Engine&, const RenderList&) override {}

private:
    bool collectScene_;
};

}  // namespace teller
