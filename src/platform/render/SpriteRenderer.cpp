/*
 * Lists the sprite's fields by name for reflection and sets its texture's wrapping.
 */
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

void SpriteRenderer::OnCreate() {
    // Tiling of 1 on both axes leaves the wrap mode alone.
    if (sprite && (tiling.x != 1 || tiling.y != 1))
        sprite->wrap = TextureWrap::Repeat;
}

}  // namespace teller
