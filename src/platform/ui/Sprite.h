#pragma once
// Sprite: a picture for the interface, a rectangle of a texture.
//
// `texture` is the texture's asset path as the renderer loads it; `uvRect` is the part of the
// texture shown, in 0..1 texture coordinates (x, y, width, height; origin bottom-left). Images
// hold one through Asset<Sprite>; a sprite may be shared by many images.

#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace teller {

struct Sprite {
    static constexpr std::string_view kAssetKind = "sprite";
    std::string texture;
    Vec4 uvRect{0, 0, 1, 1};
};

}  // namespace teller
