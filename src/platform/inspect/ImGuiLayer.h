#pragma once
// ImGuiLayer: a Dear ImGui context over an SDL window, drawn with OpenGL ES 3 after the game's
// own frame, for developer tools only (the game's interface never uses it).
//
//     ImGuiLayer layer(window, glContext, fontPixels);
//     layer.HandleEvent(event);          // true: ImGui has the mouse or keyboard for it
//     layer.BeginFrame(); ...ImGui calls...; layer.EndFrameAndDraw();
//
// Drawing keeps the GL state the game's renderer left (program, buffers, blend, depth, cull,
// scissor, viewport, texture), so the next game frame starts as it expects.

#include <memory>

struct SDL_Window;
union SDL_Event;

namespace teller {

class ImGuiLayer {
public:
    // Throws std::runtime_error when the GL objects cannot be made.
    ImGuiLayer(SDL_Window* window, void* glContext, float fontPixels);
    ~ImGuiLayer();
    ImGuiLayer(const ImGuiLayer&) = delete;
    ImGuiLayer& operator=(const ImGuiLayer&) = delete;

    bool HandleEvent(const SDL_Event& event);
    void BeginFrame();
    void EndFrameAndDraw();

private:
    struct Gl;
    std::unique_ptr<Gl> gl_;
};

}  // namespace teller
