/*
 * Tests the in-game displays: progress and mood bars, one-time tutorial hints and praise pop-ups.
 * Each suite puts its component on an inactive object, fills the references with scene objects of
 * known names, and activates it last. The tests call the component's methods, then look the
 * objects up by name to see what is shown, which picture an image holds or where a knob stands.
 * Timed behaviour is stepped with w.Frames(), at 60 frames to the second, and the hints also use
 * the world's store.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/render/ParticleSystem.h"
#include "shell/InGameUI.h"
#include "shell/ShellWorld.h"
#include "shell/Tutorial.h"
#include "shell/Wow.h"

namespace teller {
namespace {

using fixture::SetField;
using fixture::SetRef;

// The texture holds just the given name, so Face() can later tell which picture an image shows.
std::shared_ptr<Sprite> Picture(const std::string& name) {
    auto s = std::make_shared<Sprite>();
    s->texture = name;
    return s;
}

// An in-game panel with every display, the face pictures named after their fields.
class InGame : public ::testing::Test {
protected:
    InGame() {
        GameObject& panel = w.Object("Panel", false);
        ui = &panel.AddComponent<InGameUI>();
        ui->Construct(w.store);
        for (const char* region : {"RegionLineBar", "RegionRadialBar", "_regionStageBar",
                                   "_stageComplete1", "_stageComplete2", "_stageComplete3",
                                   "_regionRadialBarSimple", "_regionRadialBarLosing"})
            SetRef(*ui, region, &w.Object(region, false));
        SetRef(*ui, "_regionRadialBarArrow", Find("RegionRadialBar"));
        for (const char* image : {"Fill", "_fillBarSimple", "_smileySimple", "_fillBarLosing",
                                  "_smileyLosing", "_smileySimpleDefault", "_smileySimpleHappy",
                                  "_smileyLosingLosing", "_smileyLosingBead", "_smileyLosingStart",
                                  "_smileyLosingGood", "_smileyLosingHappy"}) {
            GameObject& o = w.Object(image);
            o.AddComponent<Image>().sprite = Asset<Sprite>::Of(Picture(image), image);
            SetRef(*ui, image, &o);
        }
        for (const char* knob : {"ImageLineKnob", "ImageRadialKnob"}) {
            GameObject& o = w.Object(knob);
            o.AddComponent<RectTransform>();
            // The y, z and tilt values are not zero, so a bar method that overwrote the axes it
            // has no business with would be noticed.
            o.transform().SetLocalPosition(Vec3(7, 40, 2));
            o.transform().SetLocalEulerAngles(Vec3(10, 20, 0));
            SetRef(*ui, knob, &o);
        }
        for (const char* particles : {"_particleGood", "_particleBead"}) {
            GameObject& o = w.Object(particles);
            o.AddComponent<ParticleSystem>();
            SetRef(*ui, particles, &o);
        }
        Find("_regionRadialBarSimple")->AddComponent<Animator>();
        SetField(*ui, "_colorSimpleStart", Color{1, 0.7f, 0, 1});
        SetField(*ui, "_colorSimpleDone", Color{0, 1, 0, 1});
        SetField(*ui, "_colorLosingStart", Color{1, 0.7f, 0, 1});
        SetField(*ui, "_colorLosingDone", Color{0, 1, 0, 1});
        SetField(*ui, "_colorLosingLost", Color{1, 0, 0, 1});
        panel.SetActive(true);
    }
    // This finds inactive objects too, which Shown() depends on. The helpers below dereference the
    // result, so the name must be one the constructor made.
    GameObject* Find(const std::string& name) { return w.engine.activeScene()->FindObject(name); }
    Image& ImageOf(const std::string& name) { return *Find(name)->GetComponent<Image>(); }
    std::string Face(const std::string& image) { return ImageOf(image).sprite->texture; }
    bool Shown(const std::string& name) { return Find(name)->activeSelf(); }
    Vec3 Knob(const std::string& name) { return Find(name)->transform().localPosition(); }

    fixture::ShellWorld w;
    InGameUI* ui = nullptr;
};

TEST_F(InGame, LineBarEmptiesAsItFillsUpAndTheKnobSlidesAcross) {
    // The fill is 1 - cur / all, and the knob's x is -250 + 500 x fill: 5 of 10 gives 0.5 and 0.
    // At 15 of 10 the fill runs on to -0.5 while the knob stops at -250. A total of 0 reads as
    // nothing done yet.
    const struct {
        float all, cur, fill, knobX;
    } cases[] = {{10, 10, 0, -250},
                 {10, 0, 1, 250},
                 {10, 5, 0.5f, 0},
                 {10, 15, -0.5f, -250},
                 {0, 3, 1, 250}};
    for (const auto& c : cases) {
        ui->SetLinePBar(c.all, c.cur);
        EXPECT_FLOAT_EQ(ImageOf("Fill").fillAmount, c.fill) << c.cur << "/" << c.all;
        EXPECT_FLOAT_EQ(Knob("ImageLineKnob").x, c.knobX) << c.cur << "/" << c.all;
        EXPECT_EQ(Knob("ImageLineKnob").y, 40) << "only x moves";
        EXPECT_EQ(Knob("ImageLineKnob").z, 2);
    }
    EXPECT_TRUE(Shown("RegionLineBar"));
}

TEST_F(InGame, StageBarMarksTheStagesBeforeAndTheCurrentOneOnceDone) {
    // Stage 2 has one mark, or two once it is done. Stages outside 1 to 3 have none, and since
    // stage 0 follows a full row here, the call must clear old marks as well as set new ones.
    const struct {
        int stage;
        bool done;
        bool marks[3];
    } cases[] = {{1, false, {false, false, false}}, {1, true, {true, false, false}},
                 {2, false, {true, false, false}},  {2, true, {true, true, false}},
                 {3, false, {true, true, false}},   {3, true, {true, true, true}},
                 {0, true, {false, false, false}},  {4, true, {false, false, false}}};
    for (const auto& c : cases) {
        ui->SetStageBar(c.stage, c.done);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(Shown("_stageComplete" + std::to_string(i + 1)), c.marks[i])
                << "stage " << c.stage << " done " << c.done << " mark " << i + 1;
    }
    EXPECT_TRUE(Shown("_regionStageBar"));
}

TEST_F(InGame, ArrowNeedleTurnsFrom500To220DegreesKeepingItsTilt) {
    // The angle is 500 - 280 x cur / all, compared modulo 360: an amount of 0 gives 500, read as
    // 140, and 5 gives 360, read as 0. An amount above the total stays at 220.
    const struct { float cur, z; } cases[] = {{0, 140}, {10, 220}, {5, 0}, {20, 220}};
    for (const auto& c : cases) {
        ui->SetRadialBarArrow(10, c.cur);
        const Vec3 angles = Find("ImageRadialKnob")->transform().localEulerAngles();
        EXPECT_NEAR(std::fmod(angles.z + 360, 360), c.z, 0.01) << c.cur;
        EXPECT_NEAR(angles.x, 10, 0.01);
        EXPECT_NEAR(angles.y, 20, 0.01);
    }
}

TEST_F(InGame, SimpleBarSmilesOnlyWhenFullAndPopsEachTime) {
    // The 9.9 case comes after the full one, so it also checks that the face and colour go back
    // from happy to default.
    const struct {
        float cur;
        const char* face;
        Color color;
    } cases[] = {{5, "_smileySimpleDefault", {1, 0.7f, 0, 1}},
                 {10, "_smileySimpleHappy", {0, 1, 0, 1}},
                 {9.9f, "_smileySimpleDefault", {1, 0.7f, 0, 1}}};
    Animator& pop = *Find("_regionRadialBarSimple")->GetComponent<Animator>();
    for (const auto& c : cases) {
        // The trigger is cleared first, so finding it set afterwards shows that this very call
        // fired it.
        pop.ResetTrigger("anim");
        ui->SetRadialBarSimple(10, c.cur);
        EXPECT_EQ(Face("_smileySimple"), c.face) << c.cur;
        EXPECT_EQ(ImageOf("_fillBarSimple").color, c.color) << c.cur;
        EXPECT_FLOAT_EQ(ImageOf("_fillBarSimple").fillAmount, c.cur / 10);
        EXPECT_TRUE(pop.GetTrigger("anim"));
    }
    EXPECT_TRUE(Shown("_regionRadialBarSimple"));
    EXPECT_FALSE(Shown("RegionRadialBar")) << "the other radial bars give way";
}

TEST_F(InGame, LosingBarFaceAndColourFollowTheFill) {
    // One sample for each face: the exact ends 0 and 1 have faces of their own but share a colour
    // with 0.1 and 0.9. No frame runs before the checks, so face and colour must change during the
    // call itself.
    const struct {
        float fill;
        const char* face;
        Color color;
    } cases[] = {{0, "_smileyLosingLosing", {1, 0, 0, 1}},
                 {0.1f, "_smileyLosingBead", {1, 0, 0, 1}},
                 {0.5f, "_smileyLosingStart", {1, 0.7f, 0, 1}},
                 {0.9f, "_smileyLosingGood", {0, 1, 0, 1}},
                 {1, "_smileyLosingHappy", {0, 1, 0, 1}}};
    for (const auto& c : cases) {
        ui->SetRadialBarLosing(c.fill);
        EXPECT_EQ(Face("_smileyLosing"), c.face) << c.fill;
        EXPECT_EQ(ImageOf("_fillBarLosing").color, c.color) << c.fill;
    }
    EXPECT_TRUE(Shown("_regionRadialBarLosing"));
}

TEST_F(InGame, LosingBarGoesDownInElevenStepsWithOnePuff) {
    // The starting fill is set by hand. The drop of 0.5 is split in ten, so a frame takes off
    // 0.05, and with the start itself that makes eleven values. The 14 samples run three frames
    // past the last step, to see the bar rest at 0.4.
    ImageOf("_fillBarLosing").fillAmount = 0.9f;
    ui->SetRadialBarLosing(0.4f);
    w.Frames(1);
    std::vector<float> steps;
    for (int i = 0; i < 14; ++i) {
        steps.push_back(ImageOf("_fillBarLosing").fillAmount);
        w.Frames(1);
    }
    EXPECT_TRUE(Find("_particleBead")->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_FALSE(Find("_particleGood")->GetComponent<ParticleSystem>()->isPlaying());
    EXPECT_FLOAT_EQ(steps.front(), 0.9f) << "the first step is the fill it starts from";
    for (int i = 0; i <= 10; ++i)
        EXPECT_NEAR(steps[static_cast<std::size_t>(i)], 0.9f - 0.05f * static_cast<float>(i), 1e-5)
            << "step " << i;
    EXPECT_FLOAT_EQ(steps.back(), 0.4f);
}

TEST_F(InGame, RadialBarsHideTheOthersByName) {
    // The text names the bar to keep. With "all" none is kept, and an empty or unknown text hides
    // none.
    const struct {
        const char* type;
        bool arrow, simple, losing;
    } cases[] = {{"simple", false, true, false},
                 {"losing", false, false, true},
                 {"all", false, false, false},
                 {"", true, true, true},
                 {"other", true, true, true}};
    for (const auto& c : cases) {
        for (const char* r :
             {"RegionRadialBar", "_regionRadialBarSimple", "_regionRadialBarLosing"})
            Find(r)->SetActive(true);
        ui->FalseRadialBars(c.type);
        EXPECT_EQ(Shown("RegionRadialBar"), c.arrow) << c.type;
        EXPECT_EQ(Shown("_regionRadialBarSimple"), c.simple) << c.type;
        EXPECT_EQ(Shown("_regionRadialBarLosing"), c.losing) << c.type;
    }
}

class Hints : public ::testing::Test {
protected:
    Hints() {
        GameObject& o = w.Object("Tutorial", false);
        tutorial = &o.AddComponent<Tutorial>();
        tutorial->Construct(Ref<LevelManager>(), w.store);
        // Both hints are made visible, so finding them hidden at the start of a test is the
        // tutorial's doing.
        SetRef(*tutorial, "_tutor1", &w.Object("T1"));
        SetRef(*tutorial, "_tutor2", &w.Object("T2"));
        o.SetActive(true);
        w.Frames(1);
    }
    bool Shown(const char* name) { return w.engine.activeScene()->FindObject(name)->activeSelf(); }
    fixture::ShellWorld w;
    Tutorial* tutorial = nullptr;
};

TEST_F(Hints, AHintShowsOncePerInstallationForFiveSeconds) {
    EXPECT_FALSE(Shown("T1"));
    EXPECT_FALSE(Shown("T2")) << "both hidden before the first frame";
    tutorial->ShowTutor(1);
    EXPECT_TRUE(Shown("T1"));
    // The store remembers a hint under its field name. A later call finds the 1 there and does not
    // show that hint again.
    EXPECT_EQ(w.store.GetInt("_tutor1"), 1);
    // Five seconds are 300 frames: 299 stop just short, and two more pass the mark with one to
    // spare.
    w.Frames(299);
    EXPECT_TRUE(Shown("T1"));
    w.Frames(2);
    EXPECT_FALSE(Shown("T1"));

    w.Frames(60);
    tutorial->ShowTutor(1);
    EXPECT_FALSE(Shown("T1")) << "not a second time";
    tutorial->ShowTutor(2);
    EXPECT_TRUE(Shown("T2"));
    // There is no hint 3, so T2 is hidden and nothing takes its place.
    tutorial->ShowTutor(3);
    EXPECT_FALSE(Shown("T2")) << "every call hides both first";
}

TEST_F(Hints, EveryCallEndsWithBothHiddenFiveSecondsLater) {
    // Hint 2 counts as already seen, so the first call shows nothing but still starts its five
    // seconds. They end at frame 300, so T1, shown at frame 100, is gone by frame 310, although
    // five seconds of its own would last until 400.
    w.store.SetInt("_tutor2", 1);
    tutorial->ShowTutor(2);
    EXPECT_FALSE(Shown("T2"));
    w.Frames(100);
    tutorial->ShowTutor(1);
    EXPECT_TRUE(Shown("T1"));
    w.Frames(210);
    EXPECT_FALSE(Shown("T1")) << "the first call's timer hides the later hint";
}

class Praise : public ::testing::Test {
protected:
    Praise() {
        GameObject& o = w.Object("Wow", false);
        wow = &o.AddComponent<Wow>();
        for (const char* name : {"Big1", "Big2", "Small", "Obj"})
            w.Object(name, false);
        SetField(*wow, "TimeWaitWow", 1.0f);
        wow->ListBigWow = {Ref<GameObject>(Find("Big1")), Ref<GameObject>(Find("Big2"))};
        wow->ListSmallWow = {Ref<GameObject>(Find("Small"))};
        wow->ObjWow = Ref<GameObject>(Find("Obj"));
        o.SetActive(true);
    }
    GameObject* Find(const char* name) { return w.engine.activeScene()->FindObject(name); }
    fixture::ShellWorld w;
    Wow* wow = nullptr;
};

TEST_F(Praise, APopUpShowsForItsTimeAndANewOneEndsIt) {
    wow->ShoveWow("small");
    EXPECT_EQ(wow->CurWow.Get(), Find("Small"));
    EXPECT_TRUE(Find("Small")->activeSelf());
    w.Frames(30);
    wow->ShoveWow("obj");
    EXPECT_FALSE(Find("Small")->activeSelf());
    EXPECT_TRUE(Find("Obj")->activeSelf());
    // Small would have ended at frame 60, and Obj, shown at frame 30, ends at 90. Frame 80 shows
    // that the old timer no longer counts, and frame 92 that the new one does.
    w.Frames(50);
    EXPECT_TRUE(Find("Obj")->activeSelf()) << "the first pop-up's timer was stopped";
    w.Frames(12);
    EXPECT_FALSE(Find("Obj")->activeSelf());

    wow->ShoveWow("big");
    GameObject* big = wow->CurWow.Get();
    // Either picture of the list may come up, so both are accepted.
    EXPECT_TRUE(big == Find("Big1") || big == Find("Big2"));
    EXPECT_TRUE(big->activeSelf());
    wow->ShoveWow("again");
    EXPECT_EQ(wow->CurWow.Get(), big) << "an unknown kind pops the same picture again";
    EXPECT_TRUE(big->activeSelf());
}

TEST_F(Praise, AnEmptyListKeepsThePictureItHas) {
    // With nothing to pick from, CurWow keeps its value. At first that is empty, so the call has
    // to cope with having no picture at all; later it is Obj, which is shown again.
    wow->ListBigWow.clear();
    wow->ShoveWow("big");
    EXPECT_FALSE(wow->CurWow) << "nothing to show yet";
    wow->ShoveWow("obj");
    wow->ShoveWow("big");
    EXPECT_EQ(wow->CurWow.Get(), Find("Obj"));
    EXPECT_TRUE(Find("Obj")->activeSelf());
}

}  // namespace
}  // namespace teller
