/*
 * Draws images and labels on a canvas through a real frame of a headless engine, then reads back
 * the screen quads the renderer kept. The fixture links device, engine and renderer and puts a
 * canvas in the scene. Each test places elements by offset from their parent's centre, sets
 * component fields and runs a frame before looking at the quads. Expected positions are in pixels,
 * while sizes and offsets are set in canvas units worth half a pixel.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/device/HeadlessDevice.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"

namespace teller {
namespace {

// A headless engine whose renderer keeps each frame, a canvas at half the reference size.
class InterfaceDrawing : public ::testing::Test {
protected:
    InterfaceDrawing() {
        engine.EmplaceSystem<UiSystem>();
        renderer = static_cast<NullRenderer*>(&device.Attach(engine));
        renderer->SetCollectScene(true);
        engine.screen().width = 540;
        engine.screen().height = 960;
        canvas = &scene.CreateObject("Canvas").AddComponent<Canvas>();
    }
    // A null parent means the canvas itself. The offset counts from the parent's centre, in canvas
    // units with y growing down the screen, and goes to Place after the size, the reverse of the
    // order here.
    RectTransform& Element(const char* name, GameObject* parent, Vec2 at, Vec2 size) {
        GameObject& o = scene.CreateObject(name, parent ? parent : &canvas->gameObject());
        RectTransform& rt = o.AddComponent<RectTransform>();
        rt.Place({0.5f, 0.5f}, size, at);
        return rt;
    }
    // Runs a frame on each call, so field changes made since the last one show in the result. The
    // reference points into the renderer's last frame: read it before calling again. At least one
    // screen list must exist, as front() does not check.
    const std::vector<ScreenQuad>& Drawn() {
        device.RunFrames(engine, 1);
        return renderer->lastFrame().screens.front()->quads();
    }

    HeadlessDevice device;
    Engine engine;
    // Initialised from engine, so it has to stay declared after it.
    Scene& scene = engine.NewScene("Ui");
    NullRenderer* renderer = nullptr;
    Canvas* canvas = nullptr;
};

TEST_F(InterfaceDrawing, ImagesDrawInTheirRectangleWithCornersFillAndSprite) {
    RectTransform& panel = Element("Panel", nullptr, {0, 0}, {400, 200});
    Image& image = panel.gameObject().AddComponent<Image>();
    image.color = {1, 0, 0, 1};
    image.cornerRadius = 30;
    image.fillMethod = Image::FillMethod::Radial360;
    image.fillAmount = 0.3f;
    image.fillOrigin = 2;
    image.fillClockwise = false;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = "builtin:dot";
    // Left, bottom or top edge, then width and height: x 0.5 plus width 0.5 gives the uvMax.x of 1
    // checked below.
    sprite->uvRect = {0.5f, 0, 0.5f, 1};
    image.sprite = Asset<Sprite>::Of(sprite);

    const auto& quads = Drawn();
    ASSERT_EQ(quads.size(), 1u);
    const ScreenQuad& q = quads[0];
    // The canvas shows at half scale: 400 x 200 units are 200 x 100 pixels about the centre.
    EXPECT_EQ(q.corners[0], Vec2(170, 430));
    EXPECT_EQ(q.corners[2], Vec2(370, 530));
    EXPECT_EQ(q.size, Vec2(400, 200)) << "corners and fills work in local units";
    EXPECT_FLOAT_EQ(q.cornerRadius, 30);
    EXPECT_EQ(q.fill, FillMethod::Radial360);
    EXPECT_FLOAT_EQ(q.fillAmount, 0.3f);
    EXPECT_EQ(q.fillOrigin, 2);
    EXPECT_FALSE(q.fillClockwise);
    ASSERT_TRUE(q.texture);
    EXPECT_EQ(q.texture->width(), 64);
    EXPECT_EQ(q.uvMin, Vec2(0.5f, 0));
    EXPECT_EQ(q.uvMax, Vec2(1, 1));

    // A panel that grows from nothing follows its scale; scaled away, it is not drawn.
    panel.transform().SetLocalScale({0.5f, 0.5f, 1});
    EXPECT_EQ(Drawn()[0].corners[0], Vec2(220, 455));
    // At this scale the panel would be 0.2 pixels wide, so it is dropped before its size reaches
    // exactly zero.
    panel.transform().SetLocalScale({0.001f, 0.001f, 1});
    EXPECT_TRUE(Drawn().empty());
    // Full scale comes back first, so that only the zero alpha can explain the empty list.
    panel.transform().SetLocalScale({1, 1, 1});
    image.color.a = 0;
    EXPECT_TRUE(Drawn().empty()) << "faded out";
}

TEST_F(InterfaceDrawing, LabelsDrawOverTheirPanelInsideTheirRectangle) {
    RectTransform& panel = Element("Panel", nullptr, {0, -300}, {600, 240});
    panel.gameObject().AddComponent<Image>().color = {0.2f, 0.6f, 0.3f, 1};
    RectTransform& label = Element("Label", &panel.gameObject(), {0, 0}, {600, 240});
    Text& text = label.gameObject().AddComponent<Text>();
    text.text = "Allow";
    text.fontSize = 80;
    text.alignment = TextAlignment::MiddleCenter;

    const auto& quads = Drawn();
    // One quad for the panel and one for each of the five letters.
    ASSERT_EQ(quads.size(), 6u);
    EXPECT_EQ(quads[0].kind, ScreenQuadKind::Shape) << "the panel first, its label on top";
    // Starts inside out, so the first corner replaces both ends of the box.
    Vec2 lo(1e9f), hi(-1e9f);
    for (std::size_t i = 1; i < quads.size(); ++i) {
        EXPECT_EQ(quads[i].kind, ScreenQuadKind::Text);
        for (const Vec2& c : quads[i].corners) {
            lo = glm::min(lo, c);
            hi = glm::max(hi, c);
        }
    }
    // Centred in the panel, which spans x 120..420 and y 270..390 on screen.
    EXPECT_NEAR((lo.x + hi.x) / 2, 270, 3);
    EXPECT_NEAR((lo.y + hi.y) / 2, 330, 6);
    EXPECT_GT(lo.x, 120);
    EXPECT_LT(hi.x, 420);

    text.bold = true;
    const auto& bold = Drawn();
    ASSERT_EQ(bold.size(), 6u);
    // Index 1 is the first letter, since the panel still takes index 0.
    EXPECT_EQ(bold[1].texture, renderer->boldFont().atlas());
}

}  // namespace
}  // namespace teller
