// The renderer sends a painted texture's changed rectangle only, and what it sent stays drawn.

#include <gtest/gtest.h>

#include <memory>

#include "platform/device/SdlDevice.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

#include "../render/WindowTest.h"

namespace teller {
namespace {

// Gives the upload test a real window and reads pixels back by world position. Declaring PixelAt
// here hides the base class's overload of the same name, so the call inside has to name
// WindowTest.
class PaintUpload : public fixture::WindowTest {
protected:
    Color PixelAt(const PixelImage& image, Vec3 world) const {
        return WindowTest::PixelAt(image, *camera_, world);
    }
};

// Writes the half-open rectangle, x1 and y1 excluded. Callers pass the same rectangle to
// MarkChanged themselves.
void FillRect(Texture& tex, TexelRect r, Color c) {
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            tex.SetPixel(x, y, c);
}

TEST_F(PaintUpload, ChangedRectanglesReachTheScreenAndEarlierOnesStay) {
    auto tex = Texture::Create(64, 64, {1, 0, 0, 1});
    // Without mipmaps and with point filtering a pixel shows one texel's colour, not a blend
    // across a rectangle's edge.
    tex->mipmaps = false;
    tex->filter = TextureFilter::Point;
    auto material = std::make_shared<Material>();
    material->lit = false;
    material->texture = Asset<Texture>::Of(tex);
    GameObject& plane = scene_->CreateObject("Plane");
    plane.transform().SetPosition({0, 0, 3});
    plane.transform().SetEulerAngles({-90, 0, 0});
    plane.AddComponent<MeshFilter>().mesh =
        Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Plane({2, 2})));
    plane.AddComponent<MeshRenderer>().material = Asset<Material>::Of(material);
    const Vec3 left{-0.5f, 0, 3}, rightTop{0.5f, 0.8f, 3}, rightBottom{0.5f, -0.8f, 3};
    PixelImage frame = Frame();
    ASSERT_FALSE(frame.empty());
    EXPECT_GT(PixelAt(frame, left).r, 0.9f);

    // The frame above has already drawn the all-red texture, so what changes from here on is an
    // update to it.
    tex->StartChangedRegion();
    FillRect(*tex, {0, 0, 32, 64}, {0, 1, 0, 1});
    tex->MarkChanged(TexelRect{0, 0, 32, 64});
    frame = Frame();
    for (const float y : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f})
        for (const float x : {-0.8f, -0.5f, -0.2f}) {
            EXPECT_GT(PixelAt(frame, {x, y, 3}).g, 0.9f) << x << "," << y;
            // The mirrored point lies in the right half, which must still be red.
            EXPECT_GT(PixelAt(frame, {-x, y, 3}).r, 0.9f) << -x << "," << y;
        }

    // A rectangle in the middle rows of the right half: an offset into the rows and columns.
    tex->StartChangedRegion();
    // On the 2 m plane a column c lies at x = c / 32 - 1, so columns 40 to 64 cover x from 0.25 to
    // 1 and rows 16 to 48 cover y from -0.5 to 0.5. The points at y = 0.8 and -0.8 fall outside
    // and keep their first red.
    FillRect(*tex, {40, 16, 64, 48}, {0, 0, 1, 1});
    tex->MarkChanged(TexelRect{40, 16, 64, 48});
    frame = Frame();
    EXPECT_GT(PixelAt(frame, left).g, 0.9f) << "the first rectangle stays";
    for (const float y : {-0.4f, -0.15f, 0.15f, 0.4f})
        for (const float x : {0.4f, 0.6f, 0.9f})
            EXPECT_GT(PixelAt(frame, {x, y, 3}).b, 0.9f) << x << "," << y;
    EXPECT_GT(PixelAt(frame, rightTop).r, 0.9f);
    EXPECT_GT(PixelAt(frame, rightBottom).r, 0.9f);
}

}  // namespace
}  // namespace teller
