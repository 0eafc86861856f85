#pragma once
// InterfaceDrawing: the scene's on-screen interface as a ScreenDrawList, back to front as
// ui/DrawOrder.h orders it. Each graphic draws itself (Graphic::Draw); elements scaled away or
// fully transparent are left out. The interface system calls it in the render phase, into the
// renderer's interface list, when the renderer gathers frames at all.

namespace teller {

class Scene;
class UiDrawContext;

void DrawInterface(const Scene& scene, UiDrawContext& context);

}  // namespace teller
