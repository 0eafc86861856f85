// Frame cost of the GLES renderer at the reference resolution, 1080 x 1920, under a display
// (re-runs itself under xvfb-run when there is none).
//
// The benchmarks compare a whole frame of a small bank scene (shadows, blended sprites and
// particles, 3D text, an interface canvas) with its fair floor in the same window: the
// renderer's own multisampled frame at the same samples cleared, resolved into the window and
// shown, nothing drawn; and with a bare clear and swap of the single-sample window. Each row
// says the samples the driver really gave.
//
// `--stages` plays a whole level of the game (tests/play/level_good.play) in a window and
// prints, per stage, the median, 95th percentile and worst frame (the game's update, every
// pass, waiting for each, and the swap), the median processor time of a frame over all threads
// (steadier than wall time on a shared machine), the passes' medians, and the floor of the same
// window, samples and render scale, measured in the same run.
//
//     render_bench                         the benchmarks
//     render_bench --stages [--antialias N] [--render-scale S] [--no-shadow-reuse]
//                           [--untimed-passes]   frames as played: no wait after each pass
//                           [--play FILE]        another play than level_good.play
//     render_bench --screenshot out.png    the scene, written to a PNG after a few frames

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "app/Game.h"
#include "platform/base/SourcePaths.h"
#include "platform/device/SdlDevice.h"
#include "platform/play/PlayRunner.h"
#include "platform/play/ScreenQuery.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlesRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/Primitives.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/TextMesh.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Camera.h"
#include "platform/world/Mesh.h"
#include "platform/world/SceneManager.h"

namespace {

using namespace teller;

// Splits a packed 0xRRGGBB number into channels from 0 to 1, always with alpha 1. Example:
// 0xF6C9A4 gives 246/255, 201/255 and 164/255, about 0.96, 0.79 and 0.64. The masks drop any bits
// above the lowest 24.
Color Hex(unsigned rgb) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, 1};
}

// Each call makes a material of its own, so objects painted in the same colour don't share one,
// and changing one leaves the others alone.
Asset<Material> Paint(Color color, bool lit = true) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->lit = lit;
    return Asset<Material>::Of(std::move(m));
}

// Position and angles are relative to the parent, or to the scene when there is none. The object
// is returned so that callers can go on with it: Figure scales the hair and hangs the eyes on the
// head this way, and BuildBank changes the material of the cash machine's screen.
GameObject& Solid(Scene& scene, const char* name, Mesh mesh, Color color, Vec3 position,
                  Vec3 euler = Vec3(0), GameObject* parent = nullptr) {
    GameObject& o = scene.CreateObject(name, parent);
    o.transform().SetLocalPosition(position);
    o.transform().SetLocalEulerAngles(euler);
    o.AddComponent<MeshFilter>().mesh = Asset<Mesh>::Of(std::make_shared<Mesh>(std::move(mesh)));
    o.AddComponent<MeshRenderer>().material = Paint(color);
    return o;
}

// A jointed figure: the parts a clip would turn, each its own object.
void Figure(Scene& scene, Vec3 at, float heading, Color shirt, Color trousers, Color hair) {
    const Color skin = Hex(0xF6C9A4);
    // Only the root gets the place and heading; the parts are its children and keep fixed local
    // positions, so one set of numbers serves every figure.
    GameObject& root = scene.CreateObject("Figure");
    root.transform().SetPosition(at);
    root.transform().SetEulerAngles({0, heading, 0});
    Solid(scene, "LegL", Primitives::Capsule(0.09f, 0.8f, 10, 2), trousers, {-0.11f, 0.4f, 0}, {},
          &root);
    Solid(scene, "LegR", Primitives::Capsule(0.09f, 0.8f, 10, 2), trousers, {0.11f, 0.4f, 0}, {},
          &root);
    Solid(scene, "Body", Primitives::Capsule(0.24f, 0.8f, 12, 3), shirt, {0, 1.05f, 0}, {}, &root);
    Solid(scene, "ArmL", Primitives::Capsule(0.07f, 0.62f, 8, 2), shirt, {-0.31f, 1.08f, 0.04f},
          {-10, 0, -12}, &root);
    Solid(scene, "ArmR", Primitives::Capsule(0.07f, 0.62f, 8, 2), shirt, {0.31f, 1.08f, 0.04f},
          {-10, 0, 12}, &root);
    // The head is kept because hair and eyes are placed from its centre, not from the floor. An
    // eye's centre lies about 0.188 m from it, just inside the 0.19 m head, so with its 0.025 m
    // radius the eye stands out by about 2 cm.
    GameObject& head =
        Solid(scene, "Head", Primitives::Sphere(0.19f, 1), skin, {0, 1.66f, 0}, {}, &root);
    Solid(scene, "Hair", Primitives::Sphere(0.2f, 1), hair, {0, 0.06f, -0.03f}, {}, &head)
        .transform()
        .SetLocalScale({1, 0.75f, 1});
    Solid(scene, "EyeL", Primitives::Sphere(0.025f, 0), Hex(0x2B2B3A), {-0.065f, 0.02f, 0.175f}, {},
          &head);
    Solid(scene, "EyeR", Primitives::Sphere(0.025f, 0), Hex(0x2B2B3A), {0.065f, 0.02f, 0.175f}, {},
          &head);
}

// The scene the bench draws and the screenshot shows.
void BuildBank(Engine& engine) {
    Scene& scene = engine.NewScene("Bank");

    GameObject& rig = scene.CreateObject("CameraRig");
    rig.transform().SetPosition({0, 2.5f, -3.9f});
    rig.transform().LookAt({0, 1.2f, 1.4f});
    rig.AddComponent<VirtualCamera>();
    GameObject& cam = scene.CreateObject("Main Camera");
    cam.AddComponent<Camera>().background = Hex(0xBFE3F2);

    GameObject& sun = scene.CreateObject("Sun");
    sun.transform().SetEulerAngles({42, -32, 0});
    sun.AddComponent<DirectionalLight>();

    // Boxes are placed by their centre: this one is 0.2 m thick at y = -0.1, so the floor's top is
    // at y = 0. Things that stand on it take half their height as y, such as the 0.6 m crate at
    // 0.3.
    Solid(scene, "Floor", Primitives::Box({9, 0.2f, 10}), Hex(0xF1DEC2), {0, -0.1f, 1});
    Solid(scene, "BackWall", Primitives::Box({9, 6, 0.2f}), Hex(0x8FD0C8), {0, 3, 3.2f});
    Solid(scene, "SideWall", Primitives::Box({0.2f, 6, 10}), Hex(0xA9DCD5), {-3.6f, 3, 1});
    Solid(scene, "Skirting", Primitives::Box({9, 0.25f, 0.1f}), Hex(0xF7F1E3), {0, 0.125f, 3.05f});

    Solid(scene, "Counter", Primitives::RoundedBox({3.2f, 1.05f, 0.8f}, 0.06f, 2), Hex(0xF08A6C),
          {0, 0.525f, 0.9f});
    // The top spans y = 1.045 to 1.135: it sinks 5 mm into the counter, which ends at 1.05, so no
    // gap shows. The card (1.14 to 1.16) and the guide line (1.142) must stay above 1.135, or the
    // top would hide them or flicker through them.
    Solid(scene, "CounterTop", Primitives::RoundedBox({3.4f, 0.09f, 1.0f}, 0.04f, 2), Hex(0xFFF4E0),
          {0, 1.09f, 0.9f});
    Solid(scene, "Panel", Primitives::RoundedBox({0.9f, 0.55f, 0.05f}, 0.05f, 2), Hex(0xFFC857),
          {-0.8f, 0.55f, 0.48f});
    Solid(scene, "Panel2", Primitives::RoundedBox({0.9f, 0.55f, 0.05f}, 0.05f, 2), Hex(0xFFC857),
          {0.8f, 0.55f, 0.48f});

    // The card waiting on the counter, and a guide line of dots beside it.
    Solid(scene, "Card", Primitives::RoundedBox({0.54f, 0.02f, 0.34f}, 0.008f, 1), Hex(0x5B7CFA),
          {0.45f, 1.15f, 0.75f}, {0, -12, 0});
    GameObject& line = scene.CreateObject("GuideLine");
    line.transform().SetPosition({-0.25f, 1.142f, 0.72f});
    // Turned a quarter about x so that the sprite, upright by default, lies flat on the counter.
    line.transform().SetEulerAngles({90, 0, 0});
    SpriteRenderer& dots = line.AddComponent<SpriteRenderer>();
    dots.sprite = Asset<Texture>::Of(BuiltinTexture("dot"));
    // The tiling below runs past the texture's edge, so it must repeat. With 16 tiles over 0.8 m
    // each dot gets 0.05 m, the same as the sprite's height, which keeps the dots round; change
    // size and tiling together. The wrap belongs to the texture, not to this renderer.
    dots.sprite->wrap = TextureWrap::Repeat;
    dots.size = {0.8f, 0.05f};
    dots.tiling = {16, 1};
    dots.color = Hex(0x5B7CFA);

    Figure(scene, {-0.5f, 0, 1.75f}, 180, Hex(0x4F7DE0), Hex(0x34364A), Hex(0x6B3E26));
    Figure(scene, {0.95f, 0, -0.15f}, -20, Hex(0x9ACD5A), Hex(0x4A4A6A), Hex(0xE8B04A));

    // Crates and a ball by the wall.
    Solid(scene, "Crate1", Primitives::RoundedBox({0.6f, 0.6f, 0.6f}, 0.04f, 1), Hex(0xF7C548),
          {-1.7f, 0.3f, 2.5f}, {0, 20, 0});
    Solid(scene, "Crate2", Primitives::RoundedBox({0.5f, 0.5f, 0.5f}, 0.04f, 1), Hex(0x7BC67B),
          {-1.1f, 0.25f, 2.7f}, {0, -15, 0});
    // Stacked on Crate1: its centre at 0.83 less half of 0.45 puts its underside at 0.605, just
    // over the lower crate's top at 0.6.
    Solid(scene, "Crate3", Primitives::RoundedBox({0.45f, 0.45f, 0.45f}, 0.04f, 1), Hex(0xEF6F6C),
          {-1.65f, 0.83f, 2.5f}, {0, 40, 0});
    Solid(scene, "Ball", Primitives::Sphere(0.32f, 1), Hex(0xE95E8A), {1.35f, 0.32f, 2.2f});

    // A potted plant and the cash machine.
    Solid(scene, "Pot", Primitives::Cylinder(0.22f, 0.16f, 0.4f, 10), Hex(0xC8704E),
          {1.85f, 0.2f, 2.75f});
    Solid(scene, "Leaves", Primitives::Sphere(0.38f, 1), Hex(0x4CAF6A), {1.85f, 0.75f, 2.75f});
    // The quarter turn about y swaps width and depth, so the front lies at x = -2.0 + 0.3 = -1.7.
    // The screen, turned likewise and 2 cm thick around x = -1.68, stands 1 cm clear of it.
    Solid(scene, "ATM", Primitives::RoundedBox({0.8f, 1.7f, 0.6f}, 0.06f, 2), Hex(0x6C7A96),
          {-2.0f, 0.85f, 0.3f}, {0, 90, 0});
    // The screen is made unlit so that it keeps its full colour whatever the light and shadows do,
    // like a lit display.
    Solid(scene, "ATMScreen", Primitives::Box({0.5f, 0.35f, 0.02f}), Hex(0x9FF0FF),
          {-1.68f, 1.3f, 0.3f}, {0, 90, 0})
        .GetComponent<MeshRenderer>()
        ->UniqueMaterial()
        .lit = false;

    GameObject& sign = scene.CreateObject("Sign");
    // The back wall's front face is at z = 3.2 - 0.1 = 3.1, so the text hangs 2 cm in front of it
    // and doesn't fight with it for depth.
    sign.transform().SetPosition({0, 2.75f, 3.08f});
    TextMesh& text = sign.AddComponent<TextMesh>();
    text.text = "TELLER BANK";
    text.characterSize = 0.42f;
    text.color = Hex(0xFFFFFF);

    GameObject& sparkles = scene.CreateObject("Sparkles");
    sparkles.transform().SetPosition({0.45f, 1.3f, 0.75f});
    ParticleSystem& burst = sparkles.AddComponent<ParticleSystem>();
    burst.palette = {Hex(0xFFD23F), Hex(0xFF6F91), Hex(0x3BCEAC), Hex(0x5B7CFA)};
    burst.burst = 30;
    burst.rate = 25;
    // Looping with a steady rate keeps particles coming for as long as a benchmark runs; a single
    // burst would die away and leave later frames cheaper than the first.
    burst.loop = true;
    burst.duration = 1.2f;
    burst.speed = {1.2f, 2.2f};
    burst.gravity = {0, -3, 0};
    burst.startSize = 0.09f;
    burst.endSize = 0.03f;
    burst.Play();
}

// The interface over the scene, authored as a game would: a panel with two buttons, a radial
// timer and the money.
RectTransform& Element(Scene& scene, const char* name, GameObject& parent, Vec2 anchor, Vec2 size,
                       Vec2 at) {
    // The anchor is a fraction of the parent's rectangle, from {0, 0} at the bottom left to {1, 1}
    // at the top right, and the offset counts from there. So the timer, with anchor {1, 1} and
    // offset {-115, -125}, sits in from the top right corner.
    GameObject& o = scene.CreateObject(name, &parent);
    RectTransform& rt = o.AddComponent<RectTransform>();
    rt.Place(anchor, size, at);
    return rt;
}

Text& Label(Scene& scene, GameObject& parent, const char* text, float size, Color color,
            TextAlignment alignment = TextAlignment::MiddleCenter) {
    RectTransform& rt = Element(scene, "Label", parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    // Anchors in opposite corners, with the zero size and offset given above, make the label cover
    // its parent exactly, so the alignment works within the parent's rectangle.
    rt.SetAnchors({0, 0}, {1, 1});
    Text& label = rt.gameObject().AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = color;
    label.alignment = alignment;
    return label;
}

// Needs a scene that already exists: TheWorld calls it after BuildBank and passes the active
// scene. Everything hangs below one canvas object, and within a parent the elements are created
// from back to front, the panel before its title and buttons.
void BuildInterface(Scene& scene) {
    GameObject& root = scene.CreateObject("Canvas");
    root.AddComponent<Canvas>();

    RectTransform& panel = Element(scene, "Panel", root, {0.5f, 0}, {940, 330}, {0, 255});
    Image& back = panel.gameObject().AddComponent<Image>();
    back.color = {1, 1, 1, 0.92f};
    back.cornerRadius = 48;
    RectTransform& title =
        Element(scene, "Title", panel.gameObject(), {0.5f, 1}, {900, 90}, {0, -70});
    Label(scene, title.gameObject(), "Is the ID genuine?", 58, Hex(0x34364A));

    // The name serves both as the object's name and as the text on the button. The label is a
    // child of the button and fills it.
    auto button = [&](const char* name, float x, Color color) {
        RectTransform& rt =
            Element(scene, name, panel.gameObject(), {0.5f, 0}, {400, 150}, {x, 115});
        Image& image = rt.gameObject().AddComponent<Image>();
        image.color = color;
        image.cornerRadius = 40;
        rt.gameObject().AddComponent<Button>();
        Label(scene, rt.gameObject(), name, 64, Color::White()).bold = true;
    };
    button("Allow", -215, Hex(0x3BB273));
    button("Deny", 215, Hex(0xE15554));

    RectTransform& timer = Element(scene, "Timer", root, {1, 1}, {150, 150}, {-115, -125});
    Image& track = timer.gameObject().AddComponent<Image>();
    track.color = {1, 1, 1, 0.5f};
    // Half of the 150 side, so the square image becomes a disc; the fill below uses the same
    // radius to cover it exactly.
    track.cornerRadius = 75;
    RectTransform& fill =
        Element(scene, "Fill", timer.gameObject(), {0.5f, 0.5f}, {150, 150}, {0, 0});
    Image& ring = fill.gameObject().AddComponent<Image>();
    ring.color = Hex(0xFFC857);
    ring.cornerRadius = 75;
    ring.fillMethod = Image::FillMethod::Radial360;
    ring.fillOrigin = 2;
    // A radial fill of 0.7 covers 0.7 x 360 = 252 degrees of the disc; the pale track behind shows
    // through in the rest.
    ring.fillAmount = 0.7f;

    RectTransform& money = Element(scene, "Money", root, {0, 1}, {400, 100}, {260, -125});
    Label(scene, money.gameObject(), "$ 250", 60, Hex(0x34364A), TextAlignment::MiddleLeft);
}

// The order of the members matters: they are destroyed from last to first, so the engine goes
// before the device it is attached to. The renderer is not owned here and must not be used once
// the engine and device are gone.
struct World {
    std::unique_ptr<SdlDevice> device;
    std::unique_ptr<Engine> engine;
    Renderer* renderer = nullptr;
};

// Builds the window, engine and scene on the first call and hands the same ones to every later
// call, so the benchmarks share one window and any setting they change stays changed for the next.
// Setup is tied to the device: a call made after main has reset it would build everything anew.
World& TheWorld() {
    static World world;
    if (!world.device) {
        DeviceOptions options;
        options.width = 1080;
        options.height = 1920;
        // With vertical sync or a frame limit on, a frame's time would include waiting for the
        // display, and everything faster than that would look the same.
        options.vsync = false;
        options.limitFrameRate = false;
        options.fixedDelta = 1.0f / 60.0f;
        // The renderer's own multisampled frame, so each benchmark can turn it on or off.
        options.msaaSamples = 0;
        world.device = std::make_unique<SdlDevice>(options);
        EngineOptions engineOptions;
        // A fixed seed, together with the fixed 1/60 s step, lets random things such as the
        // particles repeat from run to run, so results can be compared.
        engineOptions.seed = 7;
        engineOptions.seeded = true;
        world.engine = std::make_unique<Engine>(engineOptions);
        world.renderer = &world.device->Attach(*world.engine);
        world.engine->EmplaceSystem<UiSystem>();
        BuildBank(*world.engine);
        // BuildBank must come first, since it creates the scene that is dereferenced here.
        BuildInterface(*world.engine->activeScene());
        // Half a second of game time (30 / 60) goes by before anything is measured, so first-frame
        // work is done and particles are in the air.
        world.device->RunFrames(*world.engine, 30);
    }
    return world;
}

void BM_ClearAndSwap(benchmark::State& state) {
    World& w = TheWorld();
    for (auto _ : state) {
        // Framebuffer 0 is the window itself. It must be bound here because the renderer draws
        // into a framebuffer of its own and may have left another one bound.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, w.engine->screen().width, w.engine->screen().height);
        glClearColor(0.75f, 0.89f, 0.95f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        w.device->Present();
        // GL calls may return before their work is done. Waiting here charges each iteration with
        // its own drawing instead of letting it pile up for a later one.
        glFinish();
    }
}

// The floor under a frame: the renderer's multisampled frame cleared, resolved and shown. The
// second argument is the 3D view's scale in percent of the window (the game's camera draws at
// half size, stretched over the window).
void BM_Floor(benchmark::State& state) {
    World& w = TheWorld();
    auto* gles = dynamic_cast<GlesRenderer*>(w.renderer);
    if (!gles) {
        state.SkipWithError("no GLES renderer");
        return;
    }
    // The sample count stays set on the shared renderer, so every benchmark that depends on it
    // sets its own before timing instead of relying on the order of runs.
    gles->SetAntiAliasing(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // The scale arrives as a whole percentage because benchmark arguments are integers: 50
        // becomes 0.5.
        gles->DrawEmptyFrame(w.engine->screen().width, w.engine->screen().height,
                             static_cast<float>(state.range(1)) / 100.0f);
        w.device->Present();
        glFinish();
    }
    // Reports what the renderer has, not what was asked for: the driver may give another number,
    // and rows can only be compared when these agree.
    state.counters["samples"] = gles->samples();
}

void BM_BankSceneFrame(benchmark::State& state) {
    World& w = TheWorld();
    auto* gles = dynamic_cast<GlesRenderer*>(w.renderer);
    // Unlike the floor, this benchmark also runs with another kind of renderer; it then leaves the
    // anti-aliasing alone and reports 1 sample.
    if (gles)
        gles->SetAntiAliasing(static_cast<int>(state.range(0)));
    // Two untimed frames after the change of samples, so that whatever the renderer must set up
    // again for it stays out of the measurement.
    w.device->RunFrames(*w.engine, 2);
    for (auto _ : state) {
        w.device->RunFrames(*w.engine, 1);
        glFinish();
    }
    state.counters["samples"] = gles ? gles->samples() : 1;
    // The statistics are read once after the loop, so they describe the scene as last drawn, not a
    // sum over the iterations.
    state.counters["meshes"] = w.renderer->stats().meshesDrawn;
    state.counters["triangles"] = static_cast<double>(w.renderer->stats().triangles);
}

// Real time: the software rasteriser works on threads of its own, so the calling thread's CPU
// time says little.
BENCHMARK(BM_ClearAndSwap)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->MinTime(0.5);
// The argument is the anti-aliasing samples asked for: the game's default, then off (the
// software rasteriser gives 4 for any other request, so no 2 here).
BENCHMARK(BM_Floor)
    ->Args({4, 100})
    ->Args({4, 50})
    ->Args({0, 100})
    ->Args({0, 50})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->MinTime(0.5);
BENCHMARK(BM_BankSceneFrame)
    ->Arg(4)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime()
    ->MinTime(0.5);

// Keeps the medians to print their ratio at the end.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    // Called by the library as results come in, possibly many times, so the map grows over the
    // whole run. Only median rows are kept; every row still goes to the base class, which prints
    // the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[run.run_name.function_name + run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> medians;
};

// ---- --stages: the game's own frames, stage by stage ----

double Percentile(std::vector<double> v, double p) {
    // The vector is taken by value, so sorting leaves the caller's in frame order, which the
    // lookup of the worst frame relies on. The index is p times the count, rounded down and held
    // to the last element: for 120 values, 0.5 picks index 60, 0.95 picks 114, and 1.0 gives 120,
    // held to 119, the largest. An empty list gives 0.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The process's processor time so far, every thread's (the rasteriser's too), in ms.
double ProcessCpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added, with seconds turned into ms by 1e3 and microseconds by 1 /
    // 1e3: 2 s and 500000 us make 2500 ms. Only differences between two calls are of use, as the
    // count starts with the process.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// The three lists grow together, one entry a frame, so the same index means the same frame in
// each. The report of the worst frame depends on this.
struct StageFrames {
    std::string name;
    std::vector<double> frames;
    std::vector<double> cpu;
    std::vector<RenderPassTimes> passes;
};

// Plays the script to its end, files each frame under the stage on show, then measures the floor
// in the same window and prints the tables. A renderScale of 0 keeps the scene's own scale, and an
// empty play means the good level. Returns the play's exit code, or 1 when the session or its GLES
// renderer can't be had.
int RunStages(int antialias, bool shadowReuse, float renderScale, bool passTiming,
              std::string play) {
    namespace fs = std::filesystem;
    // The process id in the name keeps runs going on at the same time out of each other's saved
    // data.
    const fs::path data = fs::temp_directory_path() / ("render-bench-" + std::to_string(getpid()));
    fs::create_directories(data);
    Options options;
    options.dataDir = data.string();
    options.play =
        !play.empty()
            ? play
            : (fs::path(TELLER_SOURCE_ASSETS) / ".." / "tests" / "play" / "level_good.play")
                  .lexically_normal()
                  .string();
    options.antialias = antialias;
    options.windowWidth = 1080;
    options.windowHeight = 1920;
    options.unpaced = true;
    std::ostringstream out, errors;
    // Declared outside the block below because it must outlive the session. The block ends the
    // session before its data folder is removed, so nothing is still using the files by then.
    int code = 0;
    {
        GameSession session(options, out, errors);
        if (!session.ready()) {
            std::fprintf(stderr, "render_bench: %s\n", errors.str().c_str());
            return 1;
        }
        Engine& engine = session.engine();
        // The cast gives null both when there is no renderer and when it is of another kind, so
        // one check covers both.
        auto* gles = dynamic_cast<GlesRenderer*>(engine.GetSystem<Renderer>());
        if (!gles) {
            std::fprintf(stderr, "render_bench: no window\n");
            return 1;
        }
        gles->SetPassTiming(passTiming);
        gles->SetShadowReuse(shadowReuse);
        // The panel that names each stage, in the order a level shows them.
        const std::pair<const char*, const char*> panels[] = {
            {"start panel", "StartUI"},
            {"ID check", "IDCheckUI"},
            {"grinding", "CompleteGrindingUI"},
            {"chip", "ChipStageUI"},
            {"paint", "PaintStageUI"},
            {"typing", "LetterKeyboardUI"},
            {"PIN", "NumberKeyboardUI"},
            {"reward", "RewardUI"},
            {"level completed", "LevelCompletedUI"}};
        // Entry 0 takes the frames before any panel has shown, so panel i belongs to entry i + 1.
        std::vector<StageFrames> stages(1, StageFrames{"boot", {}, {}, {}});
        for (const auto& [name, panel] : panels)
            stages.push_back({name, {}, {}, {}});
        std::size_t stage = 0;
        // The scale is set again before every frame because a scene change brings new cameras with
        // scales of their own. It happens before the clock starts, so it isn't counted.
        while (!session.runner()->finished()) {
            // A scale given here wins over the scene's, to compare scales on one build.
            if (Scene* scene = engine.activeScene(); scene && renderScale > 0)
                for (Camera* camera : scene->FindComponents<Camera>(true))
                    camera->renderScale = renderScale;
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuMs();
            // A false return ends the loop before anything is stored, so that last call adds no
            // frame to the statistics.
            if (!session.Frame())
                break;
            // Waits for the drawing to finish before either clock is read; otherwise part of this
            // frame's cost would land on the next one.
            glFinish();
            const double cpu = ProcessCpuMs() - cpuStart;
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count();
            // The search starts after the current stage's own panel, so the stage can only move
            // forward. In grinding (entry 3) it starts at index 3, the chip panel; if the paint
            // panel at index 4 is the first one showing, the stage becomes 5. Frames between two
            // panels stay with the earlier stage, and the frame on which a panel first shows
            // counts for the new one.
            for (std::size_t i = stage; i < std::size(panels); ++i) {
                try {
                    const PlayValue shown = ReadPlayPath(
                        engine, session.scenes(), std::string(panels[i].second) + ".isUIEnabled");
                    if (shown.value == PlayValue{true}.value) {
                        stage = i + 1;
                        break;
                    }
                } catch (const std::exception&) {
                    // Not in this scene (yet).
                }
            }
            stages[stage].frames.push_back(ms);
            stages[stage].cpu.push_back(cpu);
            stages[stage].passes.push_back(gles->passTimes());
        }
        code = session.runner()->exitCode();
        // Read before the empty frames are drawn, so that the floor uses the scale the level ended
        // with.
        const float scale = gles->lastFrame().view.renderScale;
        // The floor of the same window, samples and scale.
        gles->SetPassTiming(false);
        std::vector<double> floor, floorCpu;
        for (int i = 0; i < 120; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const double cpuStart = ProcessCpuMs();
            gles->DrawEmptyFrame(engine.screen().width, engine.screen().height, scale);
            // This cast isn't checked at run time: the session's device must really be an
            // SdlDevice here.
            static_cast<SdlDevice&>(session.device()).Present();
            glFinish();
            floorCpu.push_back(ProcessCpuMs() - cpuStart);
            floor.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        std::printf(
            "%d x %d, %d samples given (asked %d), 3D at %.2f of the screen, shadow map %s%s\n",
            engine.screen().width, engine.screen().height, gles->samples(), antialias, scale,
            shadowReuse ? "reused" : "drawn every frame",
            passTiming ? "" : ", passes not timed (no wait after each)");
        std::printf("%-16s %6s %8s %8s %8s %8s | medians: %6s %6s %6s %6s %6s %6s %6s\n", "stage",
                    "frames", "median", "p95", "worst", "cpu", "shadow", "clear", "opaque", "blend",
                    "resolv", "ui", "swap");
        for (const StageFrames& s : stages) {
            // Stages that never came up, for instance in a shorter play, get no row.
            if (s.frames.empty())
                continue;
            // Takes a pointer to one of the pass fields, so the same code gives the median of
            // each. Every median is taken on its own and may come from a different frame, so the
            // columns need not add up to the frame's median.
            auto pass = [&](double RenderPassTimes::*p) {
                std::vector<double> v;
                for (const RenderPassTimes& t : s.passes)
                    v.push_back(t.*p);
                return Percentile(v, 0.5);
            };
            std::printf(
                "%-16s %6zu %8.2f %8.2f %8.2f %8.2f | %14.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f\n",
                s.name.c_str(), s.frames.size(), Percentile(s.frames, 0.5),
                Percentile(s.frames, 0.95), Percentile(s.frames, 1.0), Percentile(s.cpu, 0.5),
                pass(&RenderPassTimes::shadow), pass(&RenderPassTimes::clear),
                pass(&RenderPassTimes::opaque), pass(&RenderPassTimes::blended),
                pass(&RenderPassTimes::resolve), pass(&RenderPassTimes::interface),
                pass(&RenderPassTimes::present));
        }
        std::printf(
            "%-16s %6zu %8.2f %8.2f %8.2f %8.2f   (clear, resolve and show, nothing drawn)\n",
            "floor", floor.size(), Percentile(floor, 0.5), Percentile(floor, 0.95),
            Percentile(floor, 1.0), Percentile(floorCpu, 0.5));
        // Where each stage's worst frame went; "other" is the frame outside the passes (the
        // game's update, and the driver building a shader for a state it meets first).
        for (const StageFrames& s : stages) {
            if (s.frames.empty())
                continue;
            // Gives the position of the slowest frame, the first one on a tie. It then picks that
            // same frame's pass times, so here, unlike in the medians, the parts belong to one
            // frame.
            const std::size_t w = static_cast<std::size_t>(
                std::max_element(s.frames.begin(), s.frames.end()) - s.frames.begin());
            const RenderPassTimes& t = s.passes[w];
            std::printf(
                "  worst of %-16s %8.2f ms: shadow %.2f clear %.2f opaque %.2f blended %.2f "
                "resolve %.2f interface %.2f swap %.2f other %.2f\n",
                s.name.c_str(), s.frames[w], t.shadow, t.clear, t.opaque, t.blended, t.resolve,
                t.interface, t.present, s.frames[w] - t.total());
        }
    }
    fs::remove_all(data);
    // The play's own output was held back in a string while it ran and is shown only on failure,
    // where it helps to explain what went wrong.
    if (code != 0)
        std::fprintf(stderr, "render_bench: the level's play did not end well\n%s",
                     out.str().c_str());
    return code;
}

bool HasDisplay() {
    // Only whether the variables exist is tested: one that is set but empty counts as a display.
    return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
}

// Without a display, runs this program again under a virtual one.
int RerunUnderXvfb(int argc, char** argv) {
    // The variable marks a process started by this function. Without that check, a virtual display
    // that failed to come up would make the program start itself again without end.
    if (std::getenv("TELLER_UNDER_XVFB") || access("/usr/bin/xvfb-run", X_OK) != 0) {
        std::fprintf(stderr, "render_bench: no display, and xvfb-run is not there\n");
        return 1;
    }
    // Must be set before execvp, which hands the current environment to the new program.
    setenv("TELLER_UNDER_XVFB", "1", 1);
    // With -a, xvfb-run looks for a free display number, so several runs can go side by side; -s
    // passes options to the server, here a screen the size of the benchmark's window. The casts
    // are needed because execvp takes pointers to non-const char.
    std::vector<char*> args = {const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                               const_cast<char*>("-s"),
                               const_cast<char*>("-screen 0 1080x1920x24")};
    // readlink doesn't end its result with a zero, so the buffer starts zeroed and its last byte
    // is kept out of reach. The resolved path works from whatever folder or search path the
    // program was started; argv[0] is the fallback when it can't be read.
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    args.push_back(n > 0 ? self : argv[0]);
    for (int i = 1; i < argc; ++i)
        args.push_back(argv[i]);
    // execvp finds the end of the list by this null pointer.
    args.push_back(nullptr);
    // On success this never returns, as the new program replaces this one. The lines after it run
    // only when the start failed.
    execvp("xvfb-run", args.data());
    std::perror("render_bench: xvfb-run");
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes before the options are read because every mode opens a window. The arguments go along
    // unchanged, so the second run picks the same mode.
    if (!HasDisplay())
        return RerunUnderXvfb(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--stages") == 0) {
            int antialias = 4;
            bool reuse = true;
            float scale = 0;
            bool passTiming = true;
            std::string play;
            // Goes through all the arguments again from the first, so the options count on either
            // side of --stages. When one is repeated, the last wins, and one that lacks its value
            // at the end of the line is ignored.
            for (int j = 1; j < argc; ++j) {
                if (std::strcmp(argv[j], "--render-scale") == 0 && j + 1 < argc)
                    scale = static_cast<float>(std::atof(argv[j + 1]));
                if (std::strcmp(argv[j], "--antialias") == 0 && j + 1 < argc)
                    antialias = std::atoi(argv[j + 1]);
                if (std::strcmp(argv[j], "--no-shadow-reuse") == 0)
                    reuse = false;
                if (std::strcmp(argv[j], "--untimed-passes") == 0)
                    passTiming = false;
                if (std::strcmp(argv[j], "--play") == 0 && j + 1 < argc)
                    play = argv[j + 1];
            }
            return RunStages(antialias, reuse, scale, passTiming, play);
        }
    }
    // The bound leaves room for the file name: --screenshot as the last argument isn't matched,
    // and the benchmarks run instead.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0) {
            // These frames come on top of the 30 that TheWorld has already run; --frames changes
            // the number.
            int frames = 40;
            for (int j = 1; j + 1 < argc; ++j)
                if (std::strcmp(argv[j], "--frames") == 0)
                    frames = std::atoi(argv[j + 1]);
            World& w = TheWorld();
            const bool ok =
                RunFramesAndScreenshot(*w.device, *w.engine, *w.renderer, frames, argv[i + 1]);
            std::printf("%s %s\n", ok ? "wrote" : "could not write", argv[i + 1]);
            // Engine first, then device, so that what the engine holds is released while the
            // window and its GL context still exist. Doing it here also avoids leaving it to the
            // destruction of statics after main.
            w.engine.reset();
            w.device.reset();
            return ok ? 0 : 1;
        }
    }
    // Takes the library's own flags out of argc and argv, so it comes before the run they
    // configure.
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    // The reporter given here replaces the library's default one for the console, which is why it
    // derives from ConsoleReporter and passes the rows on.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* args : {"/4", "/0"}) {
        const auto floor = reporter.medians.find(std::string("BM_Floor") + args + "/100");
        const auto scene = reporter.medians.find(std::string("BM_BankSceneFrame") + args);
        if (floor != reporter.medians.end() && scene != reporter.medians.end() && floor->second > 0)
            std::printf("bank scene frame%s / its floor (medians): %.2f ms / %.2f ms = %.2fx\n",
                        args, scene->second, floor->second, scene->second / floor->second);
    }
    // The same order of release as after a screenshot, once no benchmark can ask for the world any
    // more.
    World& w = TheWorld();
    w.engine.reset();
    w.device.reset();
    benchmark::Shutdown();
    return 0;
}
