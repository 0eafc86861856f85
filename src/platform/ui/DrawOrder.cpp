/*
 * Builds the back-to-front order by sorting the root canvases, walking each one's object tree and
 * picking the enabled graphics from it.
 */
#include "platform/ui/DrawOrder.h"

#include <algorithm>

#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"

namespace teller {

namespace {

// Parent first, then children in order. An inactive object ends the walk there, so its whole
// subtree is left out.
void Collect(GameObject& object, std::vector<GameObject*>& out) {
    if (!object.activeSelf())
        return;
    out.push_back(&object);
    for (const auto& child : object.children())
        Collect(*child, out);
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Scene& scene) {
    std::vector<Canvas*> canvases;
    for (Canvas* c : scene.EnabledComponents<Canvas>())
        if (c->isRoot())
            canvases.push_back(c);
    // The sort must be stable: canvases with equal sortOrder keep the order in which the scene
    // listed them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return canvases;
}

void CollectDrawOrder(const Canvas& canvas, std::vector<GameObject*>& out) {
    Collect(canvas.gameObject(), out);
}

std::vector<Graphic*> GraphicsInDrawOrder(const Scene& scene) {
    std::vector<Graphic*> graphics;
    std::vector<GameObject*> objects;
    for (const Canvas* c : CanvasesInDrawOrder(scene)) {
        // CollectDrawOrder appends, so without this the previous canvas's graphics would be listed
        // again.
        objects.clear();
        CollectDrawOrder(*c, objects);
        for (GameObject* o : objects)
            for (Graphic* g : o->GetComponents<Graphic>())
                if (g->isActiveAndEnabled())
                    graphics.push_back(g);
    }
    return graphics;
}

}  // namespace teller
