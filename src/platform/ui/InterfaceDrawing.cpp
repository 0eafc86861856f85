/*
 * Walks the scene's graphics in draw order and lets each visible one add itself to the list in the
 * context. The context also fetches textures and fonts from the renderer and builds the placement
 * matrix graphics draw with.
 */
#include "platform/ui/InterfaceDrawing.h"

#include <cmath>

#include "platform/render/Renderer.h"
#include "platform/ui/DrawOrder.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiDraw.h"
#include "platform/ui/UiSystem.h"

namespace teller {

std::shared_ptr<Texture> UiDrawContext::TextureAt(const std::string& path) {
    return renderer_.TextureAt(engine_, path);
}

Font& UiDrawContext::FontAt(const std::string& path, bool bold) {
    return renderer_.FontAt(engine_, path, bold);
}

glm::mat3 UiDrawContext::Placement(const RectTransform& rect, Vec2 localMin) {
    const Mat4 l = rect.LocalToScreen();
    glm::mat3 m(1);
    m[0] = glm::vec3(l[0].x, l[0].y, 0);
    m[1] = glm::vec3(l[1].x, l[1].y, 0);
    // The last column is where localMin lands on screen, so the matrix takes points measured from
    // that corner. With scale 2, translation (100, 50) and localMin (-10, -5) it is (80, 40).
    m[2] = glm::vec3(Vec2(l[3].x, l[3].y) + Vec2(l[0].x, l[0].y) * localMin.x +
                         Vec2(l[1].x, l[1].y) * localMin.y,
                     1);
    return m;
}

void DrawInterface(const Scene& scene, UiDrawContext& context) {
    for (const Graphic* graphic : GraphicsInDrawOrder(scene)) {
        if (graphic->color.a <= 0)
            continue;
        const RectTransform* rt = graphic->rectTransform();
        if (!rt)
            continue;
        const Vec2 scale = rt->scaleOnScreen();
        if (std::abs(scale.x) < UiSystem::kMinScale || std::abs(scale.y) < UiSystem::kMinScale)
            continue;
        graphic->Draw(context);
    }
}

}  // namespace teller
