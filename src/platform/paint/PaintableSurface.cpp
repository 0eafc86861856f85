#include "platform/paint/PaintableSurface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/di/ComponentRegistry.h"
#include "platform/paint/PaintSphere.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/scene/GameObject.h"
#include "platform/world/Mesh.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintableSurface);

namespace {

constexpr int kMaxSize = 4096;

std::uint8_t ToByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void PaintableSurface::Reflect(Fields& f) {
    f("width", width);
    f("height", height);
    f("startColor", startColor);
    f("paintedShare", paintedShare);
}

void PaintableSurface::Validate(FieldErrors& errors) const {
    if (width <= 0 || width > kMaxSize)
        errors.Add("width", "must be from 1 to 4096");
    if (height <= 0 || height > kMaxSize)
        errors.Add("height", "must be from 1 to 4096");
}

void PaintableSurface::OnCreate() {
    Build();
}

void PaintableSurface::Build() {
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    if (!filter || !filter->mesh)
        throw std::runtime_error(gameObject().Path() + ": a PaintableSurface needs a mesh");
    map_ = TexelMap::Build(*filter->mesh, width, height);
    texture_ = Texture::Create(width, height, startColor);
    texture_->mipmaps = false;  // seen up close; mipmaps would be rebuilt at every stroke
    painted_.assign(static_cast<std::size_t>(width) * height, 0);
    paintedCount_ = 0;
    paintedShare = 0;
    if (MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>())
        renderer->UniqueMaterial().texture = Asset<Texture>::Of(texture_, gameObject().Path());
}

void PaintableSurface::Clear() {
    if (!texture_)
        return;
    texture_->Fill(startColor);
    std::fill(painted_.begin(), painted_.end(), 0);
    paintedCount_ = 0;
    paintedShare = 0;
}

float PaintableSurface::PaintedShare() const {
    if (map_.mappedCount() == 0)
        return 0;
    return static_cast<float>(paintedCount_) / static_cast<float>(map_.mappedCount());
}

int PaintableSurface::Paint(Vec3 from, Vec3 to, const PaintSphere& brush) {
    if (!texture_ || brush.radius <= 0)
        return 0;
    const Transform& t = transform();
    const Mat4 toWorld = t.LocalToWorld();
    const float scale = std::max({glm::length(Vec3(toWorld[0])), glm::length(Vec3(toWorld[1])),
                                  glm::length(Vec3(toWorld[2])), 1e-6f});
    const Vec3 a = t.InverseTransformPoint(from);
    const Vec3 b = t.InverseTransformPoint(to);

    // One changed region per frame: the renderer that drew last frame uploads only this one.
    const std::int64_t frame = engine().time().frameCount();
    if (frame != regionFrame_) {
        texture_->StartChangedRegion();
        regionFrame_ = frame;
    }

    const Texture* picture = brush.blend == PaintBlend::Texture ? brush.texture.Get() : nullptr;
    const Vec4 weight = glm::clamp(brush.channelWeights, Vec4(0), Vec4(1));
    const Color tint = brush.color;
    const int w = width;
    std::uint8_t* pixels = texture_->mutablePixels().data();
    TexelRect changed;
    int count = 0;
    map_.ForEachNear(a, b, brush.radius / scale, [&](std::uint32_t texel, float distance) {
        const float strength = brush.StrengthAt(distance * scale);
        if (strength <= 0)
            return;
        const int x = static_cast<int>(texel % static_cast<std::uint32_t>(w));
        const int y = static_cast<int>(texel / static_cast<std::uint32_t>(w));
        Color target = tint;
        if (picture) {
            const Color c = picture->Sample((x + 0.5f) / w, (y + 0.5f) / height);
            target = {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
        }
        const float goal[4] = {target.r, target.g, target.b, target.a};
        std::uint8_t* p = pixels + static_cast<std::size_t>(texel) * 4;
        bool any = false;
        for (int ch = 0; ch < 4; ++ch) {
            const float now = p[ch] / 255.0f;
            const std::uint8_t next = ToByte(now + (goal[ch] - now) * strength * weight[ch]);
            if (next != p[ch]) {
                p[ch] = next;
                any = true;
            }
        }
        if (!any)
            return;
        ++count;
        changed = changed.United({x, y, x + 1, y + 1});
        if (!painted_[texel]) {
            painted_[texel] = 1;
            ++paintedCount_;
        }
    });
    if (count > 0)
        texture_->MarkChanged(changed);
    paintedShare = PaintedShare();
    return count;
}

}  // namespace teller
