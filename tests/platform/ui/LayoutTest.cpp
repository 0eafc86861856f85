#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/Inspector.h"

#include "platform/ui/UiFixture.h"

namespace teller {
namespace {

using fixture::UiFixture;

void ExpectPointNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 0.01f) << what;
    EXPECT_NEAR(actual.y, expected.y, 0.01f) << what;
}

class CanvasScaling : public UiFixture {};

// The reference layout on screens of other sizes: a button pinned to the top centre, a badge in
// the lower-left corner and a bar stretched along the bottom.
TEST_F(CanvasScaling, MapsTheReferenceLayoutToOtherScreens) {
    struct Case {
        int width, height;
        float scale;  // pixels per canvas unit
    };
    const Case cases[] = {
        {1080, 1920, 1.0f},
        {540, 960, 0.5f},       // the default window
        {1170, 2532, 1.0833f},  // a taller phone: limited by width
        {1920, 1080, 0.5625f},  // landscape: limited by height
    };
    int clicks = 0;
    Button& top = MakeButton("Top", {0, -100}, clicks, nullptr, {300, 100});
    top.gameObject().GetComponent<RectTransform>()->Place({0.5f, 1}, {300, 100}, {0, -100});
    RectTransform& badge = Element("Badge", nullptr, {20, 20}, {80, 80}, {0, 0});
    badge.SetPivot({0, 0});
    RectTransform& bar = Element("Bar", nullptr, {0, 0});
    bar.SetAnchors({0, 0}, {1, 0});
    bar.SetPivot({0.5f, 0});
    bar.SetSizeDelta({-40, 60});  // 20 units of margin each side
    bar.SetAnchoredPosition({0, 0});

    for (const Case& c : cases) {
        SetScreen(c.width, c.height);
        Frame();
        const float s = c.scale;
        EXPECT_NEAR(canvas.scaleFactor(), s, 1e-3f) << c.width;
        const RectTransform& topRt = *top.gameObject().GetComponent<RectTransform>();
        ExpectPointNear(topRt.ScreenCenter(),
                        {c.width / 2.0f, c.height - 100 * canvas.scaleFactor()}, "top centre");
        EXPECT_NEAR(topRt.ScreenRect().size.x, 300 * canvas.scaleFactor(), 0.01f);
        ExpectPointNear(badge.ScreenRect().min, Vec2(20) * canvas.scaleFactor(), "badge corner");
        const Rect barRect = bar.ScreenRect();
        EXPECT_NEAR(barRect.min.x, 20 * canvas.scaleFactor(), 0.01f) << c.width;
        EXPECT_NEAR(barRect.max().x, c.width - 20 * canvas.scaleFactor(), 0.01f) << c.width;
        ExpectPointNear(bar.CanvasRect().size, {c.width / canvas.scaleFactor() - 40, 60},
                        "bar in units");
        EXPECT_EQ(bar.anchoredPosition(), Vec2(0)) << "a resize keeps anchored positions";

        const int before = clicks;
        input.TapScreen(topRt.ScreenCenter());
        Frame();
        EXPECT_EQ(clicks, before + 1) << c.width << "x" << c.height;
    }
}

class RectLayout : public UiFixture {};

TEST_F(RectLayout, TransformMovesAreTakenIntoTheAnchoredPosition) {
    RectTransform& parent = Element("Parent", nullptr, {0, 0}, {400, 400});
    RectTransform& child = Element("Child", &parent.gameObject(), {50, 0}, {100, 100}, {1, 1});
    // Anchored to the parent's upper-right corner: centre at (200 + 50, 200) from the parent.
    EXPECT_EQ(child.transform().localPosition(), Vec3(250, 200, 0));
    child.transform().SetLocalPosition({100, 100, 0});  // as a position tween would
    EXPECT_EQ(child.anchoredPosition(), Vec2(-100, -100));
    parent.SetSizeDelta({600, 600});
    Frame();  // the layout pass
    EXPECT_EQ(child.transform().localPosition(), Vec3(200, 200, 0))
        << "it stays at the same distance from its anchor";
    child.SetScreenPosition(Centre({-10, 20}));
    ExpectPointNear(child.ScreenCenter(), Centre({-10, 20}), "screen placement");
}

TEST_F(RectLayout, ACopyPlacedBeforeItsFirstLayoutKeepsItsPlace) {
    RectTransform& target = Element("Target", nullptr, {0, 600}, {100, 100});
    // Made the way a spawner makes a copy: built off-scene with its authored anchoredPosition,
    // placed at a world position, then put under a parent.
    auto note = std::make_unique<GameObject>("Note");
    auto& rt = note->AddComponent<RectTransform>();
    rt.Place({0.5f, 0.5f}, {50, 50}, {999, 999});
    GameObject& placed = scene.Insert(std::move(note), &target.gameObject());
    placed.transform().SetPosition({Centre({0, 100}), 0});
    scene.Awaken(placed);
    Frame();
    ExpectPointNear(rt.ScreenCenter(), Centre({0, 100}), "spawned place");
    EXPECT_EQ(rt.anchoredPosition(), Vec2(0, -500));
}

TEST_F(RectLayout, ScaleGrowsAroundThePivot) {
    RectTransform& e = Element("E", nullptr, {0, 0}, {200, 100});
    e.SetPivot({0, 0});
    e.SetAnchoredPosition({-100, -50});
    e.transform().SetLocalScale({0.5f, 0.5f, 1});
    const Rect r = e.CanvasRect();
    ExpectPointNear(r.min, canvas.size() * 0.5f - Vec2(100, 50), "pivot stays");
    ExpectPointNear(r.size, {100, 50}, "half size");
    ExpectPointNear(e.scaleOnScreen(), {0.5f, 0.5f}, "scale on screen");
}

// The layout pass lays out what changed and what stands under it, nothing else. The tree:
// A (with A1 stretched over it and A2 at its upper-right corner), B with B1, P1 under a
// plain object P, and C1 on a canvas of its own; the cases change it in turn. After each change,
// laying every element out again by its own query must move nothing: the pass left the places a
// full layout gives.
class LayoutPass : public UiFixture {
protected:
    LayoutPass() {
        add("A", Element("A", nullptr, {-200, 300}, {400, 400}));
        RectTransform& a1 = Element("A1", &at("A").gameObject(), {0, 0});
        a1.Stretch();
        add("A1", a1);
        add("A2", Element("A2", &at("A").gameObject(), {-20, -20}, {40, 40}, {1, 1}));
        add("B", Element("B", nullptr, {200, -300}, {300, 200}, {0.5f, 0}));
        add("B1", Element("B1", &at("B").gameObject(), {0, 10}, {100, 50}, {0.5f, 0}));
        GameObject& plain = scene.CreateObject("P", &canvasObject);
        plain.transform().SetLocalPosition({0, -600, 0});
        add("P1", Element("P1", &plain, {30, 0}, {60, 60}));
        // A second canvas of its own, with one element.
        GameObject& inner = scene.CreateObject("Inner");
        inner.AddComponent<Canvas>();
        add("C1", Element("C1", &inner, {10, 10}, {50, 50}, {0, 0}));
        Frame(2);
    }
    void add(const std::string& name, RectTransform& rt) { elements_.emplace_back(name, &rt); }
    RectTransform& at(const std::string& name) {
        for (auto& [n, rt] : elements_)
            if (n == name)
                return *rt;
        throw std::logic_error("no element " + name);
    }
    std::map<std::string, std::uint64_t> passes() const {
        std::map<std::string, std::uint64_t> out;
        for (const auto& [n, rt] : elements_)
            out[n] = rt->layoutPasses();
        return out;
    }
    std::vector<std::pair<std::string, RectTransform*>> elements_;
};

TEST_F(LayoutPass, LaysOutWhatChangedAndWhatIsUnderIt) {
    struct Case {
        const char* change;
        std::function<void()> make;
        std::set<std::string> laidOut;
    };
    const Case cases[] = {
        {"nothing", [] {}, {}},
        {"a panel's size",
         [this] {
             at("A").SetSizeDelta({500, 300});
         },
         {"A", "A1", "A2"}},
        {"a leaf's anchors",
         [this] {
             at("A2").SetAnchors({0, 0}, {0, 0});
         },
         {"A2"}},
        {"a pivot",
         [this] {
             at("B").SetPivot({0, 0});
         },
         {"B", "B1"}},
        {"an anchored position",
         [this] {
             at("B1").SetAnchoredPosition({40, 40});
         },
         {"B1"}},
        {"a field set by name, as a script does",
         [this] { Write(InspectRoot::Of(at("B")), "sizeDelta.x", 123.0); },
         {"B", "B1"}},
        {"hidden and shown",
         [this] {
             at("B").gameObject().SetActive(false);
             at("B").gameObject().SetActive(true);
         },
         {"B", "B1"}},
        {"a parent",
         [this] { at("B1").transform().SetParent(&at("A").transform(), false); },
         {"B1"}},
        {"an element under a plain object",
         [this] {
             at("P1").SetSizeDelta({10, 10});
         },
         {"P1"}},
        {"a new element",
         [this] {
             add("A3", Element("A3", &at("A").gameObject(), {0, 0}));
         },
         {"A3"}},
        // A screen of the same shape scales the canvas and moves nothing in it.
        {"the screen's size, same shape", [this] { SetScreen(540, 960); }, {}},
        {"the canvas's size (a taller screen)",
         [this] { SetScreen(1080, 2400); },
         {"A", "A1", "A2", "A3", "B", "B1", "C1", "P1"}},
        {"a canvas put under an element",
         [this] { scene.FindObject("Inner")->transform().SetParent(&at("A").transform(), false); },
         {"C1"}},
        {"a move through the Transform, as by a tween",
         [this] {
             at("A").transform().SetLocalPosition({10, 20, 0});
         },
         {}},
    };
    for (const Case& c : cases) {
        const auto before = passes();
        c.make();
        UiSystem::LayoutAll(scene);
        std::set<std::string> laidOut;
        for (const auto& [name, count] : passes()) {
            const auto it = before.find(name);
            if (count > (it == before.end() ? 0 : it->second))
                laidOut.insert(name);
        }
        EXPECT_EQ(laidOut, c.laidOut) << c.change;
        for (auto& [name, rt] : elements_) {
            const Vec3 placed = rt->transform().localPosition();
            const Rect rect = rt->laidOutRect();
            rt->Refresh();
            EXPECT_EQ(rt->transform().localPosition(), placed) << c.change << ": " << name;
            EXPECT_EQ(rt->laidOutRect(), rect) << c.change << ": " << name;
        }
    }
}

// A panel moved by a tween and then resized with its parent keeps its distance from its anchor,
// though no pass laid it out for the move.
TEST_F(LayoutPass, AMoveTakenInByTheNextLayout) {
    at("A2").transform().SetLocalPosition({100, 100, 0});
    Frame();
    at("A").SetSizeDelta({600, 600});
    Frame();
    EXPECT_EQ(at("A2").transform().localPosition(), Vec3(200, 200, 0));
    EXPECT_EQ(at("A2").anchoredPosition(), Vec2(-100, -100));
}

}  // namespace
}  // namespace teller
