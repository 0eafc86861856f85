#pragma once
// DrawOrder: the order in which the interface is drawn, back to front; picking walks it backwards.
//
// Root canvases draw by sortOrder (higher on top), equal ones in scene order. Within a canvas,
// an object draws before its children and children in sibling order, so later siblings lie on
// top. Only active objects count. The renderer draws GraphicsInDrawOrder(scene) one by one.

#include <vector>

namespace teller {

class Canvas;
class GameObject;
class Graphic;
class Scene;

// Enabled root canvases on active objects, back to front.
std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene);
// The active objects of a canvas (its own object first), back to front.
void CollectDrawOrder(const Canvas& canvas, std::vector<GameObject*>& out);
// Every enabled graphic of every canvas, back to front; fully transparent ones included.
std::vector<Graphic*> GraphicsInDrawOrder(const Scene& scene);

}  // namespace teller
