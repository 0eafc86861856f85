#include "platform/render/SpriteRenderer.h"

#include "platform/di/ComponentRegistry.h"

namespace teller {

TELLER_REGISTER_COMPONENT(SpriteRenderer);

void SpriteRenderer::Reflect(Fields& f) {
    f("sprite", sprite);
    f("color", color);
    f("size", size);
    f("tiling", tiling);
    f("sortingOrder", sortingOrder);
    f("billboard", billboard);
}

}  // namespace teller
