#pragma once
// PaintableSurface: a texture on a mesh renderer that brushes paint into.
//
// On the object of a MeshFilter and a MeshRenderer. When it is created it makes a CPU texture of
// `width` × `height` texels filled with `startColor`, gives it to its renderer's own copy of the
// material, and maps every texel to its point on the mesh (TexelMap). The map is built on a
// worker thread, once per mesh and size for the whole run (every card of a kind shares one), and
// waited for only by the first stroke, which comes stages later. Painting changes the CPU
// texels, headless the same as in a window, and marks the rectangle it changed: the renderer
// uploads only the texels changed since the frame before.
//
//     surface.Paint(fromWorld, toWorld, brush);  // a stroke segment: a swept sphere
//     surface.PaintedShare();                    // texels changed so far / all texels on it
//
// The brush's sphere is measured in world units through the surface's largest world scale.

#include <cstdint>
#include <future>
#include <memory>
#include <vector>

#include "platform/paint/TexelMap.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

namespace teller {

class PaintSphere;

class PaintableSurface : public Component {
public:
    TELLER_COMPONENT(PaintableSurface)

    int width = 256;
    int height = 256;
    Color startColor = Color::Clear();
    // PaintedShare() as of the last stroke, for scripts and debug dumps; painting writes it.
    float paintedShare = 0;

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    // Paints the brush's sphere swept from `from` to `to` (world points). Returns how many
    // texels it changed.
    int Paint(Vec3 from, Vec3 to, const PaintSphere& brush);
    // Back to the start colour, nothing painted.
    void Clear();
    // Starts reading `picture` at every texel of this surface's size on a worker thread, once
    // for the whole run per picture, version and size (every card of a kind shares it). A stroke
    // with that picture uses it once it is ready; before, it reads the texels it reaches itself.
    // The result is ready once the reading is done (invalid for no picture).
    using SampledPicture = std::shared_future<std::shared_ptr<const std::vector<std::uint8_t>>>;
    SampledPicture PreparePicture(const Asset<Texture>& picture) const;
    // Whether that reading was started (or is done) for this surface's size.
    bool IsPicturePrepared(const Asset<Texture>& picture) const;

    // Texels changed at least once since the start (or the last Clear), out of all mapped ones.
    float PaintedShare() const;
    std::size_t paintedTexels() const { return paintedCount_; }
    // Null until the surface is created.
    const std::shared_ptr<Texture>& texture() const { return texture_; }

protected:
    void OnCreate() override;

private:
    void Build();
    // The texel map, waiting for its build if it is still under way.
    const TexelMap& map() const;
    // The brush's picture read at a texel's UV, sampled the first time a stroke reaches it
    // (per picture and version), so no stroke pays for the whole picture at once.
    const std::uint8_t* PictureAt(const Texture& picture, std::uint32_t texel);
    // Forgets the texels sampled of another picture, or of this one before it changed.
    void StartPicture(const Texture& picture);
    // The brush's picture read at every texel, or null while the worker is still at it.
    const std::uint8_t* PreparedPicture(const Asset<Texture>& picture);
    // What a stroke moves texels towards: the brush's picture (or none) and its tint.
    struct Goal {
        const Texture* picture = nullptr;
        std::uint64_t pictureVersion = 0;
        Color tint;
        bool operator==(const Goal&) const = default;
    };
    // Forgets which texels hold the goal, when the goal or the texels changed behind its back.
    void StartGoal(const TexelMap& map, const Goal& goal);

    // Started by Build, or by a picture prepared before it.
    mutable std::shared_future<std::shared_ptr<const TexelMap>> map_;
    std::shared_ptr<Texture> texture_;
    std::vector<std::uint8_t> painted_;
    std::size_t paintedCount_ = 0;
    std::int64_t regionFrame_ = -1;
    std::vector<std::uint8_t> picture_;
    std::vector<std::uint8_t> pictureSampled_;
    const Texture* pictureOf_ = nullptr;
    std::uint64_t pictureVersion_ = 0;
    SampledPicture prepared_;
    const void* preparedOf_ = nullptr;
    std::uint64_t preparedVersion_ = 0;
    std::shared_ptr<const std::vector<std::uint8_t>> preparedBytes_;
    // The texels that hold the goal already, by slot of the map, and per grid cell how many do
    // not: a stroke over a finished patch skips its cells whole. Valid while the goal is the
    // same and the texture is as the last stroke left it.
    Goal goal_;
    bool goalKnown_ = false;
    std::uint64_t textureVersion_ = 0;
    std::vector<std::uint8_t> atGoal_;
    std::vector<std::uint32_t> cellLeft_;
};

}  // namespace teller
