#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

#include "platform/device/SdlDevice.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

#include "WindowTest.h"

namespace teller {
namespace {

Asset<Material> Paint(Color color, bool lit) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->lit = lit;
    return Asset<Material>::Of(m);
}

GameObject& Solid(Scene& scene, Mesh mesh, Color color, Vec3 at, Vec3 euler = Vec3(0),
                  bool lit = true) {
    GameObject& o = scene.CreateObject("Solid");
    o.transform().SetPosition(at);
    o.transform().SetEulerAngles(euler);
    o.AddComponent<MeshFilter>().mesh = Asset<Mesh>::Of(std::make_shared<Mesh>(std::move(mesh)));
    o.AddComponent<MeshRenderer>().material = Paint(color, lit);
    return o;
}

// The window tests of the renderer: a blue background to draw on.
class GlesRender : public fixture::BlueWindowTest {
protected:
    // A sun straight overhead that casts full shadows onto a wide grey floor at the origin.
    DirectionalLight& ShadowingSunOverAFloor() {
        DirectionalLight& sun = scene_->CreateObject("Sun").AddComponent<DirectionalLight>();
        sun.transform().SetEulerAngles({90, 0, 0});
        sun.shadowStrength = 1;
        Solid(*scene_, Primitives::Box({10, 0.1f, 10}), {0.8f, 0.8f, 0.8f, 1}, {0, -0.05f, 0});
        return sun;
    }
};

TEST_F(GlesRender, ScreenshotOfASimpleSceneIsNeitherBlankNorOneColour) {
    camera_->transform().SetPosition({0, 2, -4});
    camera_->transform().LookAt({0, 0.5f, 0});
    scene_->CreateObject("Sun").AddComponent<DirectionalLight>().transform().SetEulerAngles(
        {50, -30, 0});
    Solid(*scene_, Primitives::Box({6, 0.1f, 6}), {0.9f, 0.8f, 0.6f, 1}, {0, -0.05f, 0});
    Solid(*scene_, Primitives::RoundedBox({1, 1, 1}, 0.1f), {0.9f, 0.3f, 0.3f, 1}, {-0.8f, 0.5f, 0},
          {0, 30, 0});
    Solid(*scene_, Primitives::Sphere(0.5f, 2), {0.3f, 0.6f, 0.9f, 1}, {0.8f, 0.5f, 0.3f});

    const auto path = std::filesystem::temp_directory_path() /
                      ("teller_shot_" + std::to_string(getpid()) + ".png");
    ASSERT_TRUE(RunFramesAndScreenshot(*device_, *engine_, *renderer_, 3, path.string()));
    const auto shot = LoadTexture(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(shot->width(), engine_->screen().width);
    EXPECT_EQ(shot->height(), engine_->screen().height);
    int background = 0, lit = 0;
    PixelImage pixels{
        shot->width(), shot->height(), {shot->pixels().begin(), shot->pixels().end()}};
    for (int y = 0; y < pixels.height; y += 4)
        for (int x = 0; x < pixels.width; x += 4) {
            const Color c = pixels.At(x, y);
            if (IsBackground(c))
                ++background;
            if (c.r > 0.1f)
                ++lit;
        }
    EXPECT_GT(lit, 0) << "something was drawn";
    EXPECT_GT(background, 0) << "the sky shows above the floor";
    EXPECT_GT(pixels.DistinctColors(), 50) << "shading gives many tones, not one colour";
}

TEST_F(GlesRender, FacesTowardTheCameraShowAndFacesAwayAreCulled) {
    // Two planes stood up across the view: the left one faces the camera, the right one away.
    Solid(*scene_, Primitives::Plane({1, 1}), {1, 0, 0, 1}, {-0.7f, 0, 3}, {-90, 0, 0}, false);
    Solid(*scene_, Primitives::Plane({1, 1}), {0, 1, 0, 1}, {0.7f, 0, 3}, {90, 0, 0}, false);
    const PixelImage frame = Frame();
    ASSERT_FALSE(frame.empty());
    const Color facing = PixelAt(frame, *camera_, {-0.7f, 0, 3});
    const Color away = PixelAt(frame, *camera_, {0.7f, 0, 3});
    EXPECT_GT(facing.r, 0.95f);
    EXPECT_LT(facing.b, 0.05f);
    EXPECT_GT(away.b, 0.95f) << "the back of a plane is culled";
    EXPECT_LT(away.g, 0.05f);
}

TEST_F(GlesRender, EmissionAddsLightOfItsOwnAfterShading) {
    // A dark, lit plate facing the camera, with the light behind it: only emission can show.
    DirectionalLight& sun = scene_->CreateObject("Sun").AddComponent<DirectionalLight>();
    sun.transform().SetEulerAngles({0, 180, 0});  // shining toward the camera
    sun.ambientSky = sun.ambientGround = Color::Black();
    GameObject& plate =
        Solid(*scene_, Primitives::Plane({1, 1}), {0.5f, 0.5f, 0.5f, 1}, {0, 0, 3}, {-90, 0, 0});
    Material& m = plate.GetComponent<MeshRenderer>()->UniqueMaterial();
    const Color dark = PixelAt(Frame(), *camera_, {0, 0, 3});
    m.emission = {0.8f, 0.1f, 0, 1};
    const Color glowing = PixelAt(Frame(), *camera_, {0, 0, 3});
    EXPECT_LT(dark.r, 0.05f);
    EXPECT_NEAR(glowing.r, dark.r + 0.8f, 0.02f);
    EXPECT_NEAR(glowing.g, dark.g + 0.1f, 0.02f);
}

TEST_F(GlesRender, ObjectsShadeTheFloorUnderThem) {
    camera_->transform().SetPosition({0, 5, -5});
    camera_->transform().LookAt({0, 0, 0});
    DirectionalLight& sun = ShadowingSunOverAFloor();
    Solid(*scene_, Primitives::Box({1, 0.2f, 1}), {0.8f, 0.2f, 0.2f, 1}, {0, 1.5f, 0});
    const PixelImage frame = Frame();
    const Color under = PixelAt(frame, *camera_, {0, 0, 0});
    const Color open = PixelAt(frame, *camera_, {0, 0, -2});
    EXPECT_LT(under.r, open.r - 0.2f) << "in shadow " << under.r << ", in light " << open.r;
    sun.shadowMapSize = 256;  // remade and drawn again at its new size, though nothing moved
    const PixelImage smaller = Frame();
    EXPECT_LT(PixelAt(smaller, *camera_, {0, 0, 0}).r,
              PixelAt(smaller, *camera_, {0, 0, -2}).r - 0.2f);
    sun.shadows = false;
    const Color unshaded = PixelAt(Frame(), *camera_, {0, 0, 0});
    EXPECT_NEAR(unshaded.r, open.r, 0.02f);
}

// The shadow map is kept while nothing moves; a caster that moves takes its shadow along.
TEST_F(GlesRender, AShadowFollowsItsCasterThoughTheMapIsKeptWhileStill) {
    camera_->transform().SetPosition({0, 8, -6});
    camera_->transform().LookAt({0, 0, 0});
    ShadowingSunOverAFloor();
    GameObject& box =
        Solid(*scene_, Primitives::Box({1, 0.2f, 1}), {0.8f, 0.2f, 0.2f, 1}, {-2, 1.5f, 0});
    const Vec3 left(-2, 0, 0), right(2, 0, 0);
    const struct {
        Vec3 boxAt;
        bool leftDark, rightDark;
    } steps[] = {{{-2, 1.5f, 0}, true, false},
                 {{-2, 1.5f, 0}, true, false},  // nothing moved: the kept map
                 {{2, 1.5f, 0}, false, true},
                 {{2, 1.5f, 0}, false, true}};
    for (const auto& step : steps) {
        box.transform().SetPosition(step.boxAt);
        const PixelImage frame = Frame();
        const float open = PixelAt(frame, *camera_, {0, 0, -3}).r;
        EXPECT_EQ(PixelAt(frame, *camera_, left).r < open - 0.2f, step.leftDark) << step.boxAt.x;
        EXPECT_EQ(PixelAt(frame, *camera_, right).r < open - 0.2f, step.rightDark) << step.boxAt.x;
    }
}

// Casters that keep still are drawn into the shadow map apart from those that move: each
// shadow stays where its caster is, through a still caster starting to move, settling somewhere
// new, and a moving one coming to rest.
TEST_F(GlesRender, StillAndMovingCastersEachKeepTheirOwnShadow) {
    camera_->transform().SetPosition({0, 8, -6});
    camera_->transform().LookAt({0, 0, 0});
    ShadowingSunOverAFloor();
    const Mesh box = Primitives::Box({1, 0.2f, 1});
    GameObject& a = Solid(*scene_, box, {0.8f, 0.2f, 0.2f, 1}, {-2, 1.5f, 0});
    GameObject& b = Solid(*scene_, box, {0.8f, 0.2f, 0.2f, 1}, {2, 1.5f, 0});
    const Vec3 left(-2, 0, 0), middle(0, 0, 0), right(2, 0, 0);
    const struct {
        const char* what;
        float aX;
        bool bMoves;
        int frames;
        bool leftDark, middleDark, rightDark;
    } steps[] = {
        {"a settles while b sways", -2, true, 40, true, false, true},
        {"a moves", 0, true, 1, false, true, true},
        {"a settles again", 0, true, 40, false, true, true},
        {"b comes to rest", 0, false, 40, false, true, true},
        {"a moves back", -2, false, 1, true, false, true},
    };
    int frame = 0;
    for (const auto& step : steps) {
        a.transform().SetPosition({step.aX, 1.5f, 0});
        PixelImage shot;
        for (int i = 0; i < step.frames; ++i, ++frame) {
            b.transform().SetPosition({2, 1.5f, step.bMoves && frame % 2 ? 0.1f : 0});
            shot = Frame();
        }
        const float open = PixelAt(shot, *camera_, {0, 0, -3}).r;
        auto dark = [&](Vec3 at) { return PixelAt(shot, *camera_, at).r < open - 0.2f; };
        EXPECT_EQ(dark(left), step.leftDark) << step.what;
        EXPECT_EQ(dark(middle), step.middleDark) << step.what;
        EXPECT_EQ(dark(right), step.rightDark) << step.what;
    }
}

// A 3D view drawn at half the screen's size still fills the window where it should; the
// interface over it keeps the window's own pixels.
TEST_F(GlesRender, AScaledViewFillsTheWindowUnderAFullSizeInterface) {
    camera_->renderScale = 0.5f;
    camera_->transform().SetPosition({0, 0, -5});
    Solid(*scene_, Primitives::Box({2, 2, 0.1f}), {1, 0, 0, 1}, {0, 0, 0}, Vec3(0), false);
    class Line : public EngineSystem {
    public:
        void OnRender(Engine& engine) override {
            ScreenRect line;
            line.size = {1, 200};
            line.toScreen = ScreenPlacement({101, 20});
            line.color = {0, 1, 0, 1};
            engine.RequireSystem<Renderer>().screen().AddRect(line);
        }
    };
    engine_->EmplaceSystem<Line>();
    const PixelImage frame = Frame();
    ASSERT_EQ(frame.width, engine_->screen().width);
    const Color centre = PixelAt(frame, *camera_, {0, 0, 0});
    EXPECT_GT(centre.r, 0.95f);
    EXPECT_LT(centre.b, 0.05f);
    const Color corner = frame.At(2, 2);
    EXPECT_GT(corner.b, 0.95f) << "the background reaches the window's edge";
    const int y = frame.height - 1 - 100;
    EXPECT_GT(frame.At(101, y).g, 0.95f) << "a line one window pixel wide";
    EXPECT_LT(frame.At(100, y).g, 0.05f);
    EXPECT_LT(frame.At(102, y).g, 0.05f);
}

// The view at scales the window divides evenly and unevenly, anti-aliased or not, fills the
// window and keeps its depth: a far box drawn after a near one stays behind it.
TEST_F(GlesRender, AScaledViewKeepsItsDepthAndFillsTheWindowAtAnyScaleAndSampling) {
    auto* gles = dynamic_cast<GlesRenderer*>(renderer_);
    ASSERT_NE(gles, nullptr);
    Solid(*scene_, Primitives::Box({1, 1, 1}), {1, 0, 0, 1}, {0, 0, 3}, Vec3(0), false);
    Solid(*scene_, Primitives::Box({4, 4, 1}), {0, 1, 0, 1}, {0, 0, 6}, Vec3(0), false);
    const struct {
        float scale;
        int samples;
    } cases[] = {{0.5f, 4}, {0.5f, 0}, {0.75f, 4}, {0.75f, 0}, {1, 0}};
    for (const auto& c : cases) {
        camera_->renderScale = c.scale;
        gles->SetAntiAliasing(c.samples);
        const PixelImage frame = Frame();
        const Color centre = PixelAt(frame, *camera_, {0, 0, 3});
        const Color behind = PixelAt(frame, *camera_, {1.5f, 0, 5.5f});
        const Color corner = frame.At(1, 1);
        EXPECT_GT(centre.r, 0.95f) << c.scale << " " << c.samples;
        EXPECT_LT(centre.g, 0.05f) << c.scale << " " << c.samples << ": the near box in front";
        EXPECT_GT(behind.g, 0.95f) << c.scale << " " << c.samples;
        EXPECT_GT(corner.b, 0.95f) << c.scale << " " << c.samples << ": the background's edge";
    }
}

// Lighting is worked out at the corners of a face; the back of a double-sided face is lit with
// its normal turned round, from the sky and the sun above as a face looking up would be.
TEST_F(GlesRender, TheBackOfADoubleSidedFaceIsLitLikeAFaceLookingThatWay) {
    camera_->transform().SetPosition({0, 3, -3});
    camera_->transform().LookAt({0, 0, 0});
    DirectionalLight& sun = scene_->CreateObject("Sun").AddComponent<DirectionalLight>();
    sun.transform().SetEulerAngles({60, 0, 0});
    sun.shadows = false;
    sun.intensity = 0.4f;
    sun.ambientSky = {0.5f, 0.5f, 0.5f, 1};
    sun.ambientGround = Color::Black();
    const Color grey{0.8f, 0.8f, 0.8f, 1};
    Solid(*scene_, Primitives::Plane({1, 1}), grey, {-0.7f, 0, 0});  // up, its front seen
    GameObject& under = Solid(*scene_, Primitives::Plane({1, 1}), grey, {0.7f, 0, 0}, {180, 0, 0});
    under.GetComponent<MeshRenderer>()->UniqueMaterial().doubleSided = true;
    const PixelImage frame = Frame();
    const Color front = PixelAt(frame, *camera_, {-0.7f, 0, 0});
    const Color back = PixelAt(frame, *camera_, {0.7f, 0, 0});
    EXPECT_GT(front.r, 0.5f) << "sky and sun on a face looking up";
    EXPECT_NEAR(back.r, front.r, 0.02f) << "the back of a face looking down";
}

// A view with nothing in it shows its background alone; one that gains and loses a mesh shows
// it only while it is there.
TEST_F(GlesRender, AnEmptyViewShowsItsBackgroundAndAMeshShowsOnlyWhileThere) {
    camera_->renderScale = 0.5f;
    GameObject& box =
        Solid(*scene_, Primitives::Box({1, 1, 1}), {1, 0, 0, 1}, {0, 0, 3}, Vec3(0), false);
    for (const bool shown : {false, true, false}) {
        box.SetActive(shown);
        const PixelImage frame = Frame();
        const Color centre = PixelAt(frame, *camera_, {0, 0, 3});
        EXPECT_EQ(centre.r > 0.95f, shown) << shown;
        EXPECT_EQ(centre.b > 0.95f, !shown) << shown;
        EXPECT_GT(frame.At(1, 1).b, 0.95f) << shown;
    }
}

// A texture seen from far away is drawn from its smaller levels: a checkerboard of single
// black and white texels blends to grey rather than showing one or the other.
TEST_F(GlesRender, AFarTextureShowsItsSmallerLevels) {
    const int n = 64;
    std::vector<std::uint8_t> checker(static_cast<std::size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if ((x + y) % 2)
                std::fill_n(&checker[(static_cast<std::size_t>(y) * n + x) * 4], 3, 0);
    auto material = std::make_shared<Material>();
    material->lit = false;
    material->texture = Asset<Texture>::Of(std::make_shared<Texture>(n, n, std::move(checker)));
    GameObject& plane =
        Solid(*scene_, Primitives::Plane({1, 1}), Color::White(), {0, 0, 40}, {-90, 0, 0}, false);
    plane.GetComponent<MeshRenderer>()->material = Asset<Material>::Of(material);
    const Color far = PixelAt(Frame(), *camera_, {0, 0, 40});
    EXPECT_NEAR(far.r, 0.5f, 0.15f);
    EXPECT_NEAR(far.g, far.r, 0.02f);
}

TEST_F(GlesRender, ScreenListDrawsRoundedPanelsFillsAndText) {
    const float w = static_cast<float>(engine_->screen().width);
    ScreenRect panel;
    panel.size = {200, 100};
    panel.toScreen = ScreenPlacement({20, 20});
    panel.cornerRadius = 40;
    panel.color = {1, 1, 1, 1};
    panel.fill = FillMethod::Horizontal;
    panel.fillAmount = 0.5f;
    ScreenRect ring;
    ring.size = {200, 200};
    ring.toScreen = ScreenPlacement({w - 220, 20});
    ring.cornerRadius = 100;
    ring.color = {1, 1, 0, 1};
    ring.fill = FillMethod::Radial360;
    ring.fillOrigin = 2;  // from the top, clockwise: a quarter fills the top-right
    ring.fillAmount = 0.25f;

    class Painter : public EngineSystem {
    public:
        Painter(ScreenRect a, ScreenRect b) : a_(a), b_(b) {}
        void OnRender(Engine& engine) override {
            Renderer& r = engine.RequireSystem<Renderer>();
            r.screen().AddRect(a_);
            r.screen().AddRect(b_);
            r.screen().AddText(r.defaultFont(), "I", {.size = 200}, {0, 0},
                               ScreenPlacement({300, 400}), {0, 1, 0, 1});
        }
        ScreenRect a_, b_;
    };
    engine_->EmplaceSystem<Painter>(panel, ring);
    const PixelImage frame = Frame();
    ASSERT_FALSE(frame.empty());
    auto at = [&](float x, float y) {
        return frame.At(static_cast<int>(x), frame.height - 1 - static_cast<int>(y));
    };
    EXPECT_GT(at(70, 70).r, 0.95f) << "the filled half";
    EXPECT_LT(at(170, 70).r, 0.05f) << "past the fill amount";
    EXPECT_LT(at(22, 22).r, 0.05f) << "a rounded corner leaves its tip out";
    EXPECT_GT(at(w - 220 + 150, 170).g, 0.95f) << "top-right quarter of the ring";
    EXPECT_LT(at(w - 220 + 50, 170).g, 0.05f) << "top-left quarter is not filled yet";
    EXPECT_LT(at(w - 220 + 150, 50).g, 0.05f);
    // Top-aligned at a point, the text hangs below it; the stem of the "I" sits just right of
    // the pen.
    bool green = false;
    for (int x = 300; x < 360 && !green; ++x)
        green = at(static_cast<float>(x), 300).g > 0.9f;
    EXPECT_TRUE(green) << "the label's glyph is drawn";
}

// Interface shapes over a scaled, multisampled view. A big rounded panel is drawn in parts (its
// inside plain and, when opaque, without blending): it must look as one shape would, with the
// view round its corners and edges. A cover over the whole window hides the view, which is not
// drawn at all then.
class InterfaceOverTheView : public GlesRender {
protected:
    void SetUp() override {
        GlesRender::SetUp();
        if (IsSkipped())
            return;
        wall_ = &Solid(*scene_, Primitives::Box({40, 40, 0.1f}), {1, 0, 0, 1}, {0, 0, 5}, Vec3(0),
                       false)
                     .GetComponent<MeshRenderer>()
                     ->UniqueMaterial();
        painter_ = &engine_->EmplaceSystem<Painter>();
    }
    class Painter : public EngineSystem {
    public:
        void OnRender(Engine& engine) override {
            for (const ScreenRect& r : rects)
                engine.RequireSystem<Renderer>().screen().AddRect(r);
        }
        std::vector<ScreenRect> rects;
    };
    static ScreenRect Panel(Vec2 at, Vec2 size, float radius, Color color) {
        ScreenRect r;
        r.size = size;
        r.toScreen = ScreenPlacement(at);
        r.cornerRadius = radius;
        r.color = color;
        return r;
    }
    // Screen pixels, y up.
    static Color At(const PixelImage& frame, float x, float y) {
        return frame.At(static_cast<int>(x), frame.height - 1 - static_cast<int>(y));
    }
    // A frame after one with another view and nothing over it: what the interface hides may be
    // left undrawn, but what shows must be this frame's.
    PixelImage FreshFrame() {
        const std::vector<ScreenRect> rects = std::exchange(painter_->rects, {});
        wall_->color = {0, 1, 1, 1};
        Frame();
        wall_->color = {1, 0, 0, 1};
        painter_->rects = rects;
        return Frame();
    }
    Painter* painter_ = nullptr;
    Material* wall_ = nullptr;
};

TEST_F(InterfaceOverTheView, ShowsTheViewWhereItShouldAtAnyScaleAndSampling) {
    auto* gles = dynamic_cast<GlesRenderer*>(renderer_);
    ASSERT_NE(gles, nullptr);
    // At odd pixels, so that the edges cut through pixels of a half-size view.
    const Vec2 at{101, 201}, size{340, 500};
    const float r = 40;
    const struct {
        float scale;
        int samples;
    } cases[] = {{0.5f, 4}, {0.5f, 0}, {0.75f, 4}, {1, 4}, {1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scale << " x" << c.samples);
        camera_->renderScale = c.scale;
        gles->SetAntiAliasing(c.samples);

        // The corner of a big panel against the same corner of a small one, drawn as one
        // shape: the same pixels, the view showing round it.
        painter_->rects = {Panel(at, size, r, Color::White())};
        const PixelImage big = FreshFrame();
        painter_->rects = {Panel(at, {100, 100}, r, Color::White())};
        const PixelImage small = Frame();
        float worst = 0;
        for (int y = -2; y < r; ++y)
            for (int x = -2; x < r; ++x) {
                const Color a = At(big, at.x + x, at.y + y), b = At(small, at.x + x, at.y + y);
                worst = std::max(
                    {worst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_LE(worst, 1.5f / 255) << "a big panel's corner";
        EXPECT_GT(At(big, at.x + 2, at.y + 2).r, 0.95f) << "the view past the corner's curve";
        EXPECT_LT(At(big, at.x + 2, at.y + 2).g, 0.05f);
        EXPECT_GT(At(big, at.x - 1, at.y + size.y / 2).r, 0.95f) << "the view left of the panel";
        EXPECT_LT(At(big, at.x - 1, at.y + size.y / 2).g, 0.05f);
        EXPECT_LT(At(big, at.x + size.x + 1, at.y + size.y / 2).g, 0.05f) << "and right of it";
        // Across the panel, inside its corners and out to its edges, no seam shows.
        int seams = 0;
        for (float t = r - 2; t <= r + 2; ++t) {
            for (float x = 1; x < size.x - 1; ++x)
                seams += At(big, at.x + x, at.y + t).g < 0.99f;
            for (float y = 1; y < size.y - 1; ++y)
                seams += At(big, at.x + t, at.y + y).g < 0.99f;
        }
        EXPECT_EQ(seams, 0) << "pixels short of white along the inside's borders";

        painter_->rects = {Panel(at, size, 0, Color::White())};
        const PixelImage square = FreshFrame();
        const float y = at.y + size.y / 2;
        auto rgb = [](Color c) { return std::array{c.r, c.g, c.b}; };
        for (const float x : {at.x - 1, at.x + size.x})
            EXPECT_EQ(rgb(At(square, x, y)), rgb({1, 0, 0, 1})) << "the view beside it at " << x;
        EXPECT_EQ(rgb(At(square, at.x, y)), rgb(Color::White())) << "the square's own edge";

        // A translucent panel hides nothing.
        painter_->rects = {Panel(at, size, r, {1, 1, 1, 0.5f})};
        const Color half = At(Frame(), at.x + size.x / 2, at.y + size.y / 2);
        EXPECT_NEAR(half.g, 0.5f, 0.02f);
        EXPECT_GT(half.r, 0.98f);

        // An opaque cover hides the whole view; taken away, the view is back.
        painter_->rects = {Panel({0, 0}, {540, 960}, 0, {0, 1, 0, 1})};
        const Color covered = At(Frame(), 300, 600);
        EXPECT_GT(covered.g, 0.99f);
        EXPECT_LT(covered.r, 0.01f);
        painter_->rects.clear();
        EXPECT_GT(At(Frame(), 300, 600).r, 0.99f);
    }
}

}  // namespace
}  // namespace teller
