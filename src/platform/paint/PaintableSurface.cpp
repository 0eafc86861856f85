#include "platform/paint/PaintableSurface.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <mutex>
#include <stdexcept>
#include <tuple>

#include "platform/base/ThreadPriority.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/paint/PaintSphere.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/world/Mesh.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PaintableSurface);

namespace {

constexpr int kMaxSize = 4096;

// Rounds half away from zero as std::lround does, without the library call: v - whole is exact.
std::uint8_t ToByte(float v) {
    const float scaled = std::clamp(v, 0.0f, 1.0f) * 255.0f;
    const int whole = static_cast<int>(scaled);
    return static_cast<std::uint8_t>(scaled - static_cast<float>(whole) >= 0.5f ? whole + 1
                                                                                : whole);
}

// Texel maps by mesh and size, for the whole run: built once on a worker thread, shared by
// every surface on that mesh. A mesh that goes takes its map along at the next request.
std::shared_future<std::shared_ptr<const TexelMap>> SharedTexelMap(
    const std::shared_ptr<void>& meshData, const Mesh& mesh, int width, int height) {
    struct Known {
        std::weak_ptr<void> owner;
        std::shared_future<std::shared_ptr<const TexelMap>> map;
    };
    static std::mutex mutex;
    static std::map<std::tuple<const void*, int, int>, Known> known;
    std::lock_guard lock(mutex);
    std::erase_if(known, [](const auto& e) { return e.second.owner.expired(); });
    Known& k = known[{meshData.get(), width, height}];
    if (k.map.valid() && k.owner.lock() == meshData)
        return k.map;
    k.owner = meshData;
    // Meshes are immutable once loaded; the task keeps this one alive while it reads it.
    const int core = CurrentCore();
    k.map = std::async(
                std::launch::async,
                [meshData, &mesh, width, height, core]() -> std::shared_ptr<const TexelMap> {
                    KeepOffCore(core);
                    return std::make_shared<const TexelMap>(TexelMap::Build(mesh, width, height));
                })
                .share();
    return k.map;
}

using SampledPicture = PaintableSurface::SampledPicture;

// Pictures read at every texel of a surface size, by picture, version and size, for the whole
// run: sampled on a worker thread from a copy, so the picture may change meanwhile. A picture
// that goes takes its entries along at the next request; a new version replaces the old one.
// The worker first waits for `after`, the surface's texel map: a stroke waits for the map, never
// for a picture, so the pictures keep off the map's processor time until it is built, and run
// only where no other thread wants the core. Without `start`, a picture not asked for yet gives
// an invalid result.
SampledPicture SharedPicture(const Asset<Texture>& picture, int width, int height,
                             const std::shared_future<std::shared_ptr<const TexelMap>>& after,
                             bool start = true) {
    struct Known {
        std::weak_ptr<void> owner;
        std::uint64_t version = 0;
        int width = 0, height = 0;
        SampledPicture bytes;
    };
    static std::mutex mutex;
    static std::vector<Known> known;
    const Texture& texture = *picture;
    std::lock_guard lock(mutex);
    std::erase_if(known, [&](const Known& k) {
        const std::shared_ptr<void> owner = k.owner.lock();
        return !owner || (owner == picture.data && k.version != texture.version());
    });
    for (const Known& k : known)
        if (k.owner.lock() == picture.data && k.width == width && k.height == height)
            return k.bytes;
    if (!start)
        return {};
    auto copy = std::make_shared<const Texture>(
        texture.width(), texture.height(),
        std::vector<std::uint8_t>(texture.pixels().begin(), texture.pixels().end()));
    const int core = CurrentCore();
    SampledPicture bytes =
        std::async(std::launch::async,
                   [copy, width, height, core,
                    after]() -> std::shared_ptr<const std::vector<std::uint8_t>> {
                       KeepOffCore(core);
                       // A stroke reads the texels itself until this is done.
                       RunOnlyWhenIdle();
                       if (after.valid())
                           after.wait();
                       return std::make_shared<const std::vector<std::uint8_t>>(
                           copy->SampleGrid(width, height));
                   })
            .share();
    known.push_back({picture.data, texture.version(), width, height, bytes});
    return bytes;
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
    // Faults the worker would meet show here, at creation, as they did before it built.
    if (filter->mesh->uvs.size() != filter->mesh->positions.size())
        throw std::invalid_argument(gameObject().Path() +
                                    ": a PaintableSurface needs a mesh with a UV per vertex");
    map_ = SharedTexelMap(filter->mesh.data, *filter->mesh, width, height);
    texture_ = Texture::Create(width, height, startColor);
    texture_->mipmaps = false;  // seen up close; mipmaps would be rebuilt at every stroke
    painted_.assign(static_cast<std::size_t>(width) * height, 0);
    paintedCount_ = 0;
    paintedShare = 0;
    goalKnown_ = false;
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
    goalKnown_ = false;
}

void PaintableSurface::StartGoal(const TexelMap& map, const Goal& goal) {
    goal_ = goal;
    goalKnown_ = true;
    atGoal_.assign(map.mappedCount(), 0);
    cellLeft_.resize(map.cellCount());
    for (std::size_t c = 0; c < cellLeft_.size(); ++c)
        cellLeft_[c] = map.texelsInCell(c);
}

const TexelMap& PaintableSurface::map() const {
    static const TexelMap empty;
    const std::shared_ptr<const TexelMap>& map = map_.valid() ? map_.get() : nullptr;
    return map ? *map : empty;
}

float PaintableSurface::PaintedShare() const {
    // Nothing painted reads 0 without waiting for the map.
    if (paintedCount_ == 0 || map().mappedCount() == 0)
        return 0;
    return static_cast<float>(paintedCount_) / static_cast<float>(map().mappedCount());
}

void PaintableSurface::StartPicture(const Texture& picture) {
    const std::size_t texels = static_cast<std::size_t>(width) * height;
    if (pictureOf_ != &picture || pictureVersion_ != picture.version() ||
        pictureSampled_.size() != texels) {
        picture_.resize(texels * 4);
        pictureSampled_.assign(texels, 0);
        pictureOf_ = &picture;
        pictureVersion_ = picture.version();
    }
}

PaintableSurface::SampledPicture PaintableSurface::PreparePicture(
    const Asset<Texture>& picture) const {
    if (!picture)
        return {};
    // Asked for before the surface is first active: its map is started now, ahead of the picture.
    if (!map_.valid())
        if (const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
            filter && filter->mesh && filter->mesh->uvs.size() == filter->mesh->positions.size())
            map_ = SharedTexelMap(filter->mesh.data, *filter->mesh, width, height);
    return SharedPicture(picture, width, height, map_);
}

bool PaintableSurface::IsPicturePrepared(const Asset<Texture>& picture) const {
    return picture && SharedPicture(picture, width, height, map_, false).valid();
}

const std::uint8_t* PaintableSurface::PreparedPicture(const Asset<Texture>& picture) {
    if (preparedOf_ != picture.data.get() || preparedVersion_ != picture->version()) {
        prepared_ = SharedPicture(picture, width, height, map_);
        preparedOf_ = picture.data.get();
        preparedVersion_ = picture->version();
        preparedBytes_.reset();
    }
    if (!preparedBytes_) {
        if (prepared_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return nullptr;
        preparedBytes_ = prepared_.get();
    }
    return preparedBytes_->data();
}

const std::uint8_t* PaintableSurface::PictureAt(const Texture& picture, std::uint32_t texel) {
    std::uint8_t* p = &picture_[static_cast<std::size_t>(texel) * 4];
    if (!pictureSampled_[texel]) {
        const auto w = static_cast<std::uint32_t>(width);
        const Color c = picture.Sample((static_cast<float>(texel % w) + 0.5f) / width,
                                       (static_cast<float>(texel / w) + 0.5f) / height);
        p[0] = ToByte(c.r);
        p[1] = ToByte(c.g);
        p[2] = ToByte(c.b);
        p[3] = ToByte(c.a);
        pictureSampled_[texel] = 1;
    }
    return p;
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

    // The target of each texel: the brush's colour, or its picture at the texel's UV, tinted.
    const Texture* picture = brush.blend == PaintBlend::Texture ? brush.texture.Get() : nullptr;
    const Color tint = brush.color;
    const bool tinted = tint != Color::White();
    const std::uint8_t plain[4] = {ToByte(tint.r), ToByte(tint.g), ToByte(tint.b), ToByte(tint.a)};
    float weight[4];
    for (int ch = 0; ch < 4; ++ch)
        weight[ch] = std::clamp(brush.channelWeights[ch], 0.0f, 1.0f);
    const float tintOf[4] = {tint.r, tint.g, tint.b, tint.a};

    // Read at every texel on a worker; until that is done, the texels a stroke reaches are read
    // here, to the same bytes.
    const std::uint8_t* sampled = picture ? PreparedPicture(brush.texture) : nullptr;
    if (picture && !sampled)
        StartPicture(*picture);
    const TexelMap& texels = map();
    const Goal goalNow{picture, picture ? picture->version() : 0, tint};
    if (!goalKnown_ || !(goalNow == goal_) || texture_->version() != textureVersion_ ||
        atGoal_.size() != texels.mappedCount())
        StartGoal(texels, goalNow);

    const std::uint32_t w = static_cast<std::uint32_t>(width);
    std::uint8_t* pixels = texture_->mutablePixels().data();
    const float worldPerLocal2 = scale * scale;
    const PaintSphere::Falloff falloff = brush.falloff();
    int x0 = width, y0 = height, x1 = -1, y1 = -1;
    int count = 0;
    const auto reached = [&](std::size_t cell, std::uint32_t slot) {
        atGoal_[slot] = 1;
        --cellLeft_[cell];
    };
    texels.ForEachNearInCells(
        a, b, brush.radius / scale, [&](std::size_t cell) { return cellLeft_[cell] == 0; },
        [&](std::uint32_t texel, float distance2, std::size_t cell, std::uint32_t slot) {
            if (atGoal_[slot])
                return;
            std::uint8_t goal[4];
            if (picture) {
                const std::uint8_t* g = sampled ? sampled + static_cast<std::size_t>(texel) * 4
                                                : PictureAt(*picture, texel);
                if (tinted)
                    for (int ch = 0; ch < 4; ++ch)
                        goal[ch] = ToByte(g[ch] / 255.0f * tintOf[ch]);
                else
                    std::copy(g, g + 4, goal);
            } else {
                std::copy(plain, plain + 4, goal);
            }
            std::uint8_t* p = pixels + static_cast<std::size_t>(texel) * 4;
            // Most of a stroke goes over texels it has painted already: nothing to weigh there.
            if (std::equal(p, p + 4, goal)) {
                reached(cell, slot);
                return;
            }
            const float strength = falloff.AtSquared(distance2 * worldPerLocal2);
            if (strength <= 0)
                return;
            bool any = false;
            for (int ch = 0; ch < 4; ++ch) {
                if (p[ch] == goal[ch])
                    continue;
                const float s = strength * weight[ch];
                const std::uint8_t next =
                    s >= 0.999f ? goal[ch]
                                : static_cast<std::uint8_t>(
                                      p[ch] + (static_cast<float>(goal[ch]) - p[ch]) * s + 0.5f);
                any |= next != p[ch];
                p[ch] = next;
            }
            if (!any)
                return;
            if (std::equal(p, p + 4, goal))
                reached(cell, slot);
            ++count;
            const int x = static_cast<int>(texel % w);
            const int y = static_cast<int>(texel / w);
            x0 = std::min(x0, x);
            y0 = std::min(y0, y);
            x1 = std::max(x1, x);
            y1 = std::max(y1, y);
            if (!painted_[texel]) {
                painted_[texel] = 1;
                ++paintedCount_;
            }
        });
    if (count > 0)
        texture_->MarkChanged(TexelRect{x0, y0, x1 + 1, y1 + 1});
    textureVersion_ = texture_->version();
    paintedShare = PaintedShare();
    return count;
}

}  // namespace teller
