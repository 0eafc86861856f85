// The chip stage, the paint stage, the chip hint and the crafting panels.

#include <gtest/gtest.h>

#include <algorithm>

#include "crafting/Brush.h"
#include "crafting/ChipBehaviour.h"
#include "crafting/CraftingPanels.h"
#include "crafting/CraftingWorld.h"
#include "crafting/DotLineAnimation.h"
#include "crafting/GrindingStage.h"
#include "crafting/TutorialFinger.h"
#include "platform/feedback/FeedbackPlayer.h"
#include "platform/paint/PaintSphere.h"
#include "platform/paint/PaintableSurface.h"
#include "platform/paint/ScreenHitInput.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Primitives.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/world/Mesh.h"

namespace teller::craftingtest {
namespace {

// A chip stage with a chip template, and the hint (its finger template a plain TutorialFinger).
struct ChipBench {
    // All the setup sits in the constructor, so a test can build a fresh bench for each of its
    // cases as well as use the one it inherits. The stage and tutorial pointers refer to objects
    // in the scene of w and must not be used after it.
    CraftingWorld w;
    ChipStage* stage = nullptr;
    ChipStageTutorial* tutorial = nullptr;

    ChipBench() {
        auto chip = std::make_unique<GameObject>("Chip");
        Rigidbody& rb = chip->AddComponent<Rigidbody>();
        rb.useGravity = false;
        chip->AddComponent<BoxCollider>().size = {0.1f, 0.08f, 0.02f};
        ChipBehaviour& behaviour = chip->AddComponent<ChipBehaviour>();
        // The tests derive their distances from this speed, for example 0.1 in 0.2 s.
        fixture::SetField<float>(behaviour, "moveSpeed", 0.5f);
        fixture::SetRef(behaviour, "rb", chip.get());
        // The template takes over the object, so its fields are set first; the returned reference
        // is what the stage needs later.
        GameObject& chipTemplate = w.scene->AddTemplate(std::move(chip));

        auto finger = std::make_unique<GameObject>("Finger");
        TutorialFinger& f = finger->AddComponent<TutorialFinger>();
        fixture::SetField<float>(f, "timeToMove", 0.5f);
        GameObject& fingerTemplate = w.scene->AddTemplate(std::move(finger));

        GameObject& hint = w.scene->CreateObject("Tutorial");
        tutorial = &hint.AddComponent<ChipStageTutorial>();
        fixture::SetRef(*tutorial, "fingerTemplate", &fingerTemplate);
        // The hint is added to a plain scene object and not made by the SpawnFactory, so it is
        // injected by hand, after its template reference is set. The same goes for the stage
        // below.
        w.container->Inject(*tutorial);
        stage = &w.scene->CreateObject("ChipStage").AddComponent<ChipStage>();
        fixture::SetRef(*stage, "chipTemplate", &chipTemplate);
        w.container->Inject(*stage);
    }

    // A card resting at the camera spot, its chip stage started.
    CreditCardBehaviour& StartWithCard(int chipPoints = 1) {
        CreditCardBehaviour& card = w.SpawnCard({MakeMaterial("A")}, chipPoints);
        // Lets the card finish its fall to the table before the stage sends it to the camera.
        w.Seconds(0.6f);
        stage->StartStageAsync(card).Forget();
        return card;
    }
    GameObject& Barrier(CreditCardBehaviour& card) {
        return card.transform().Find("box")->gameObject();
    }
};

class ChipWorld : public ::testing::Test, public ChipBench {};

// The hint's stored flag is a write like the wallet's: a save that cannot land shows the save
// panel with its retry and play goes on.
TEST_F(ChipWorld, TheHintsFlagThatCannotBeSavedGoesToTheSavePanel) {
    // With the database moved aside the save has nowhere to go. Save must not throw but report the
    // trouble through saveStatus; once the file is back, Retry has to write the flag that was left
    // over, which Load confirms.
    std::filesystem::rename(w.f.folder / "teller.db", w.f.folder / "aside.db");
    EXPECT_NO_THROW(tutorial->Save());
    EXPECT_TRUE(w.f.saveStatus.fileChanged());
    std::filesystem::rename(w.f.folder / "aside.db", w.f.folder / "teller.db");
    EXPECT_TRUE(w.f.saveStatus.Retry());
    EXPECT_EQ(tutorial->Load(), 1);
}

TEST_F(ChipWorld, TheChipLandsOnItsOnlyStartPointASecondAfterTheCardArrives) {
    CreditCardBehaviour& card = StartWithCard();
    w.Seconds(0.55f);  // the card's flight to the camera
    ChipBehaviour* chip = stage->currentChip();
    ASSERT_NE(chip, nullptr);
    EXPECT_EQ(chip->gameObject().parent(), &card.gameObject());
    // The chip must be turned 90 degrees about x; the comparison is made in radians.
    EXPECT_NEAR(
        glm::length(glm::eulerAngles(chip->transform().rotation()) - glm::radians(Vec3(90, 0, 0))),
        0, 1e-3f);
    EXPECT_TRUE(card.transform().Find("chipLine")->gameObject().activeSelf());
    // The card's flight takes about 0.5 s and the landing a second more. At 1.45 s the chip is
    // therefore still gliding, and at 1.6 s it can be moved and the barrier is up.
    w.Seconds(0.9f);
    EXPECT_FALSE(chip->movable());
    EXPECT_FALSE(Barrier(card).activeSelf());
    w.Seconds(0.15f);
    EXPECT_TRUE(chip->movable());
    EXPECT_TRUE(Barrier(card).activeSelf());
    // The card was made with one start point, so index 0 is the only place the chip can land.
    const Vec3 start = card.ChipStartPoints[0]->transform().position();
    EXPECT_NEAR(glm::length(chip->transform().position() - start), 0, 1e-3f);
}

TEST_F(ChipWorld, TheStickMovesTheChipOnlyAfterItsLandingAndUntilTheStageEnds) {
    StartWithCard();
    w.Seconds(0.55f);
    ChipBehaviour& chip = *stage->currentChip();
    // Held from the glide onwards, so the chip meets a full push at the moment it lands.
    w.HoldJoystick({-1, 0});
    const Vec3 during = chip.transform().position();
    w.Seconds(0.3f);
    // The landing glide moves the chip by itself, so the check bounds the distance and does not
    // ask for none.
    EXPECT_LT(glm::length(chip.transform().position() - during), 0.35f);  // the glide only
    w.Seconds(0.8f);
    const Vec3 landed = chip.transform().position();
    w.Seconds(0.2f);
    // At 0.5 m/s, 0.2 s to the left is 0.1.
    EXPECT_NEAR(chip.transform().position().x, landed.x - 0.1f, 0.03f);
    stage->FinishStage();
    const Vec3 finished = chip.transform().position();
    // The stick is still held here, so standing still shows that the stage's end cut the steering.
    w.Seconds(0.3f);
    EXPECT_NEAR(glm::length(chip.transform().position() - finished), 0, 1e-3f);
    EXPECT_EQ(w.points->points(), 0);
}

// Ending the stage while the chip still glides leaves it still and the barrier off.
TEST_F(ChipWorld, ALandingThatEndsAfterTheStageLeavesTheChipStillAndTheBarrierOff) {
    CreditCardBehaviour& card = StartWithCard();
    // The card has arrived and the chip is on its way down, with most of its landing still to
    // come.
    w.Seconds(0.6f);
    int finished = 0;
    const Subscription counting = stage->FinishChipStageEvent.Add([&] { ++finished; });
    stage->FinishStage();
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(card.transform().Find("chipLine")->gameObject().activeSelf());
    w.HoldJoystick({1, 1});
    // Runs to about 1.8 s after the start, past the 1.5 s at which the landing would end, so a
    // late finish would have had time to free the chip or raise the barrier.
    w.Seconds(1.2f);
    EXPECT_FALSE(stage->currentChip()->movable());
    EXPECT_FALSE(Barrier(card).activeSelf());
    const Vec3 at = stage->currentChip()->transform().position();
    w.Seconds(0.3f);
    EXPECT_NEAR(glm::length(stage->currentChip()->transform().position() - at), 0, 1e-3f);
}

// A chip that snaps: within 0.05 of the slot it glides onto it in 0.1 s, then clicks.
void MakeSnappy(ChipBench& b) {
    // Changes the template, not a chip in play, so it has to run before the stage spawns its chip.
    GameObject& chip = *b.w.scene->FindTemplate("Chip");
    ChipBehaviour& behaviour = *chip.GetComponent<ChipBehaviour>();
    fixture::SetField<float>(behaviour, "snapDistance", 0.05f);
    fixture::SetField<float>(behaviour, "snapTime", 0.1f);
    auto click = std::make_unique<GameObject>("Click");
    FeedbackPlayer& player = click->AddComponent<FeedbackPlayer>();
    player.sounds.push_back({MakeSound("ChipClick.wav"), 1, false});
    // Taken before the move below, which leaves click empty; the object itself stays at the same
    // address under its new owner.
    GameObject& clickRef = *click;
    chip.AdoptChild(std::move(click));
    fixture::SetRef(behaviour, "snapFeedback", &clickRef);
}

// Slid along the line into its slot the chip seats there: it clicks, the guide line and the hint's
// finger go (the hint counts as followed), and the stick no longer moves it. Slid past, or on a
// card without a slot, it never snaps.
TEST(ChipSnap, NearItsSlotTheChipSeatsClicksAndTheLineAndFingerGo) {
    // In the second case the chip drifts 0.3 down for each 1 to the left. Over the 0.5 to the slot
    // that makes 0.15, three times the snap distance, so it passes by.
    const struct {
        const char* what;
        Vec2 push;
        bool slot;
        bool snaps;
    } cases[] = {
        {"along the line to the slot", {-1, 0}, true, true},
        {"past it, drifting down", {-1, -0.3f}, true, false},
        {"on a card without a slot", {-1, 0}, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ChipBench b;
        MakeSnappy(b);
        CreditCardBehaviour& card = b.StartWithCard();
        // Clears the slot on this card after it is made, so the chip has a guide line but nothing
        // to snap to.
        if (!c.slot)
            fixture::SetRef(card, "ChipSlot", nullptr);
        b.w.Seconds(1.6f);  // the card's flight and the chip's landing
        ChipBehaviour& chip = *b.stage->currentChip();
        ASSERT_TRUE(chip.movable());
        // The finger has to be there now, or its absence later would prove nothing.
        ASSERT_NE(b.tutorial->currentFinger(), nullptr);
        // From (0.3, 0.1) on the card to the slot at (-0.2, 0.1): 1 s at 0.5 m/s.
        b.w.HoldJoystick(c.push);
        // The snap begins 0.05 short of the slot, after 0.45 of travel or 0.9 s, and its glide
        // takes 0.1 s, so the push outlasts both.
        b.w.Seconds(1.2f);
        b.w.ReleaseJoystick();
        b.w.Seconds(0.2f);
        EXPECT_EQ(chip.isSnapped(), c.snaps);
        EXPECT_EQ(b.stage->chipSnapped(), c.snaps);
        EXPECT_EQ(card.transform().Find("chipLine")->gameObject().activeSelf(), !c.snaps);
        EXPECT_EQ(b.tutorial->currentFinger() == nullptr, c.snaps);
        EXPECT_EQ(b.tutorial->Load(), c.snaps ? 1 : 0);
        const auto& played = b.w.audio->played();
        EXPECT_EQ(std::count(played.begin(), played.end(), "sounds/ChipClick.wav"),
                  c.snaps ? 1 : 0);
        // The checks below read the slot, which the last case has cleared, so cases that do not
        // snap must leave here.
        if (!c.snaps)
            continue;
        const Vec3 slot = card.chipSlot->transform().position();
        // Compares x and z, the chip's place on the card; its height is not checked.
        EXPECT_NEAR(chip.transform().position().x, slot.x, 1e-3f);
        EXPECT_NEAR(chip.transform().position().z, slot.z, 1e-3f);
        EXPECT_FALSE(chip.movable());
        // Pushes away from the slot with the chip seated; it must not follow.
        b.w.HoldJoystick({1, 1});
        b.w.Seconds(0.3f);
        EXPECT_NEAR(chip.transform().position().x, slot.x, 1e-3f) << "seated for good";
    }
}

// Within reach of the slot only after the stage has ended, the chip stays where it is.
TEST_F(ChipWorld, AChipNearItsSlotAfterTheStageEndedDoesNotSnap) {
    // Must come before the card is started, so that the chip gets the snap settings.
    MakeSnappy(*this);
    CreditCardBehaviour& card = StartWithCard();
    w.Seconds(1.6f);
    ChipBehaviour& chip = *stage->currentChip();
    stage->FinishStage();
    // Puts the chip 0.02 from the slot, inside the 0.05 at which it would snap if the stage were
    // still running.
    chip.transform().SetPosition(card.chipSlot->transform().position() + Vec3(0.02f, 0, 0));
    w.Seconds(0.3f);
    EXPECT_FALSE(chip.isSnapped());
    EXPECT_TRUE(w.audio->played().empty());
}

TEST_F(ChipWorld, PushingUpOrRightPassesTheHintForGoodButLeftOrDownDoesNot) {
    struct Case {
        Vec2 push;
        bool passes;
    };
    for (const Case c : {Case{{0, 1}, true}, Case{{1, 0}, true}, Case{{-1, 0}, false},
                         Case{{0, -1}, false}, Case{{-0.7f, -0.7f}, false}}) {
        // Passing the hint is stored, and a stored pass keeps it from showing again, so each push
        // needs a bench with its own store.
        ChipBench world;
        world.StartWithCard();
        world.w.Seconds(0.6f);
        // The hint must be up before the push; otherwise a case that expects it to pass would
        // succeed with nothing shown.
        ASSERT_TRUE(world.tutorial->tutorialStarted);
        ASSERT_NE(world.tutorial->currentFinger(), nullptr);
        world.w.HoldJoystick(c.push);
        world.w.Frames(1);
        EXPECT_EQ(!world.tutorial->tutorialStarted, c.passes) << c.push.x << "," << c.push.y;
        EXPECT_EQ(world.w.f.store.GetInt("TutorialPassed", 0), c.passes ? 1 : 0);
        EXPECT_EQ(world.tutorial->currentFinger() == nullptr, c.passes);
    }
}

TEST_F(ChipWorld, AnAbandonedHintIsNotStoredAndComesBackAPassedOneNever) {
    CreditCardBehaviour& card = StartWithCard();
    w.Seconds(0.6f);
    const Ref<TutorialFinger> finger(tutorial->currentFinger());
    tutorial->FinishTutorialWithoutSaving();
    // Gives the destroyed finger a frame to go, after which the Ref reads false.
    w.Frames(1);
    EXPECT_FALSE(finger);
    EXPECT_FALSE(tutorial->tutorialStarted);
    // The default of -1 tells a flag that was never written from one stored as 0.
    EXPECT_EQ(w.f.store.GetInt("TutorialPassed", -1), -1);
    tutorial->FinishTutorial();  // nothing shown: nothing stored
    EXPECT_EQ(w.f.store.GetInt("TutorialPassed", -1), -1);

    // The abandoned hint left no flag, so it shows again, and its finger is there as soon as the
    // call returns.
    tutorial->StartTutorial(card).Forget();
    ASSERT_NE(tutorial->currentFinger(), nullptr);
    tutorial->OnPointerDown({});  // a tap on the hint passes it like a push
    EXPECT_EQ(w.f.store.GetInt("TutorialPassed", 0), 1);
    // The flag is now stored, so the same call must create no finger and leave the tutorial
    // unstarted.
    tutorial->StartTutorial(card).Forget();
    EXPECT_EQ(tutorial->currentFinger(), nullptr);
    EXPECT_FALSE(tutorial->tutorialStarted);
}

TEST_F(ChipWorld, TheFingerSnapsBackOrGlidesThereAndBack) {
    // A linear glide of 0.5 s from x = 0 to x = 1: the two differ once the first glide is over.
    for (const bool smooth : {false, true}) {
        CraftingWorld world;
        auto finger = std::make_unique<GameObject>("Finger");
        TutorialFinger& tf = finger->AddComponent<TutorialFinger>();
        fixture::SetField<float>(tf, "timeToMove", 0.5f);
        *static_cast<AnimationType*>(
            std::get<EnumField>(fixture::FindField(tf, "animationType").value).value) =
            smooth ? AnimationType::Smooth : AnimationType::Snapping;
        *std::get<AnimationCurve*>(fixture::FindField(tf, "moveCurve").value) =
            AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
        // The settings above belong to the template, so they have to be in place before the
        // factory makes the finger from it.
        GameObject& t = world.scene->AddTemplate(std::move(finger));
        TutorialFinger& made =
            world.container->Resolve<SpawnFactory>().CreateObject<TutorialFinger>(
                Ref<GameObject>(&t), {0, 0, 0}, math::kIdentity);
        made.Initialize({0, 0, 0}, {1, 0, 0});
        const auto x = [&] { return made.transform().position().x; };
        world.Seconds(0.25f);
        EXPECT_NEAR(x(), 0.5f, 0.08f) << smooth;
        // Now 0.6 s in, 0.1 s into the second glide and so 0.2 of its way. Snapping started again
        // from 0 and is at 0.2; smooth turned round at 1 and is at 0.8.
        world.Seconds(0.35f);
        EXPECT_NEAR(x(), smooth ? 0.8f : 0.2f, 0.08f) << (smooth ? "on its way back" : "again");
    }
}

// A brush object, switched off, with a sphere and a screen-hit input.
class PaintStageWorld : public ::testing::Test {
protected:
    CraftingWorld w;
    Brush* brush = nullptr;
    // The two textures are the same size and are told apart by path, or by pointer.
    const Asset<Texture> ocean = Asset<Texture>::Of(std::make_shared<Texture>(2, 2), "Ocean");
    const Asset<Texture> sunset = Asset<Texture>::Of(std::make_shared<Texture>(2, 2), "Sunset");

    void SetUp() override {
        GameObject& b = w.scene->CreateObject("Brush");
        // Off from the start, so a test that finds the brush on knows that the stage switched it
        // on.
        b.SetActive(false);
        b.AddComponent<PaintSphere>();
        b.AddComponent<ScreenHitInput>();
        brush = &b.AddComponent<Brush>();
        fixture::SetRef(*brush, "paintSphere", &b);
        fixture::SetRef(*brush, "screenHitInput", &b);
        fixture::SetRef(*w.paintStage, "paintBrush", &b);
    }
    void SetTextures(const std::vector<Asset<Texture>>& list) {
        // The list is reached through the component's described fields, as the fixture does for
        // single values. It is resized first because at needs an element to exist, and that also
        // drops entries left from an earlier call.
        ListField l = std::get<ListField>(fixture::FindField(*w.paintStage, "cardTextures").value);
        l.resize(l.list, list.size());
        for (std::size_t i = 0; i < list.size(); ++i)
            *std::get<AssetField>(l.at(l.list, i).value).handle = list[i];
    }
    // Makes a new card on every call: 0.6 s to land on the table, then 0.6 s for the stage to
    // bring it to the camera and begin painting.
    CreditCardBehaviour& Start() {
        CreditCardBehaviour& card = w.SpawnCard();
        w.Seconds(0.6f);
        w.paintStage->StartStageAsync(card).Forget();
        w.Seconds(0.6f);
        return card;
    }
};

TEST_F(PaintStageWorld, TheLastDesignOfTheListIsNeverDrawn) {
    struct Case {
        std::vector<Asset<Texture>> list;
        const char* expected;
    };
    // A single design is used although it is also the last. With two, the last is left out, so
    // Ocean is the sole choice in both lists.
    for (const Case& c : {Case{{ocean}, "Ocean"}, Case{{ocean, sunset}, "Ocean"}}) {
        SetTextures(c.list);
        // Repeats the draw, since one alone could hit the expected design by chance.
        for (int i = 0; i < 5; ++i) {
            Start();
            EXPECT_EQ(w.paintStage->usedTexture.path, c.expected);
            EXPECT_EQ(brush->paintSphere->texture.path, c.expected);
            EXPECT_EQ(brush->paintSphere->blend, PaintBlend::Texture);
            EXPECT_EQ(brush->paintSphere->channelWeights, Vec4(1));
        }
    }
}

TEST_F(PaintStageWorld, PointsCountOnceTheEventCarriesTheBrushTextureAndTheEndStopsEverything) {
    // With two designs the first one is sure to be picked, so the texture to expect later is
    // known: Sunset.
    SetTextures({sunset, ocean});
    CreditCardBehaviour& card = Start();
    EXPECT_TRUE(brush->gameObject().activeSelf());
    for (const Ref<PaintPoint>& p : card.AllPaintPoints)
        EXPECT_TRUE(p->gameObject().activeSelf());
    // Calls the pointer handler directly in place of a brush stroke. A painted point switches
    // itself off and is counted by the stage.
    card.AllPaintPoints[0]->OnPointerEnter({});
    card.AllPaintPoints[1]->OnPointerEnter({});
    EXPECT_FALSE(card.AllPaintPoints[0]->gameObject().activeSelf());
    EXPECT_EQ(w.paintStage->paintedCount(), 2);

    Texture* carried = nullptr;
    CreditCardContract* carriedCard = nullptr;
    // The handler writes to the two locals above, which are declared first and so outlive the
    // subscription.
    const Subscription carrying =
        w.paintStage->FinishPaintStageEvent.Add([&](CreditCardContract& c, Texture* t) {
            carriedCard = &c;
            carried = t;
        });
    w.paintStage->PrepereForNextStageAsync().Forget();
    // Checked before a frame has run: the brush, and the points left unpainted, must be off as
    // soon as the stage is told to finish, ahead of its event.
    EXPECT_FALSE(brush->gameObject().activeSelf());
    for (const Ref<PaintPoint>& p : card.AllPaintPoints)
        EXPECT_FALSE(p->gameObject().activeSelf());
    EXPECT_EQ(w.points->points(), 30);  // 2 of 4 is 50 %: p_pointsIfMoreThan70
    EXPECT_EQ(carried, nullptr);        // one frame later
    w.Frames(1);
    EXPECT_EQ(carried, sunset.Get());
    // The event must hand on the very texture the brush painted with, not another one from the
    // list.
    EXPECT_EQ(carried, brush->paintSphere->texture.Get());
    EXPECT_EQ(carriedCard, &card);
}

TEST_F(PaintStageWorld, ASecondCardStartsFromNothingPaintedAndAllPointsCountInFull) {
    SetTextures({ocean, sunset});
    CreditCardBehaviour& first = Start();
    first.AllPaintPoints[0]->OnPointerEnter({});
    w.paintStage->PrepereForNextStageAsync().Forget();
    // The finish event comes a frame after the call, so the first card is handed on before the
    // second begins.
    w.Frames(2);
    CreditCardBehaviour& second = Start();
    EXPECT_EQ(w.paintStage->paintedCount(), 0);
    for (const Ref<PaintPoint>& p : second.AllPaintPoints)
        p->OnPointerEnter({});
    EXPECT_EQ(w.paintStage->paintedCount(), static_cast<int>(second.AllPaintPoints.size()));
    // The first card has already earned its points, so the second is judged by the difference
    // alone.
    const int before = w.points->points();
    w.paintStage->PrepereForNextStageAsync().Forget();
    EXPECT_EQ(w.points->points(), before + 40);  // the whole card: the top row
}

// Reading the designs at the card's texels takes a worker a while: it starts as the card is made,
// at the grinding stage, not when the paint stage begins.
TEST_F(PaintStageWorld, EveryDesignIsReadAtTheCardsTexelsFromTheMomentTheCardIsMade) {
    const Asset<Texture> mosaic = Asset<Texture>::Of(std::make_shared<Texture>(3, 2), "Mosaic");
    // Has to come before the card is made, because the designs to prepare are taken from the
    // stage's list at that moment.
    SetTextures({ocean, sunset});
    GameObject& card = w.CardTemplate({MakeMaterial("A")});
    auto faceObject = std::make_unique<GameObject>("Face");
    faceObject->transform().SetLocalPosition({0, 0.051f, 0});
    GameObject& face = *faceObject;
    card.AdoptChild(std::move(faceObject));
    // A real mesh is needed here: the surface works out its texels from it, and the card's own
    // pieces have no paintable face.
    face.AddComponent<MeshFilter>().mesh =
        Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Plane({1, 0.6f}, 2)));
    face.AddComponent<MeshRenderer>();
    PaintableSurface& faceSurface = face.AddComponent<PaintableSurface>();
    faceSurface.width = 24;
    faceSurface.height = 16;
    CreditCardBehaviour& made =
        w.container->Resolve<SpawnFactory>().CreateObject<CreditCardBehaviour>(
            Ref<GameObject>(&card), w.data->leftToolSpawnPoint->transform().position(),
            math::kIdentity);
    // Looks on the card that was made, not on the template's faceSurface, because the preparation
    // belongs to the new copy.
    const PaintableSurface* surface =
        made.gameObject().GetComponentInChildren<PaintableSurface>(true);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->IsPicturePrepared(ocean));
    EXPECT_TRUE(surface->IsPicturePrepared(sunset));
    EXPECT_FALSE(surface->IsPicturePrepared(mosaic));  // not a design of the stage
    // The stage itself finds them ready and paints with one of them.
    surface->PreparePicture(ocean).wait();
    // Waiting for both designs keeps the rest of the test from depending on how fast the worker
    // is.
    surface->PreparePicture(sunset).wait();
    w.paintStage->StartStageAsync(made).Forget();
    w.Seconds(0.6f);
    // Ocean again, since Sunset is the last of the list and is left out.
    EXPECT_EQ(w.paintStage->usedTexture.path, "Ocean");
}

TEST_F(PaintStageWorld, ACardGoneBeforeTheFinishEndsTheStageWithAnError) {
    SetTextures({ocean});
    CreditCardBehaviour& card = Start();
    w.scene->Destroy(card.gameObject());
    // Lets the destruction take effect, so the stage finds its card gone when it is asked to
    // finish.
    w.Frames(1);
    w.paintStage->PrepereForNextStageAsync().Forget();
    // The hand-over happens a frame after the call, so the error shows up only once frames have
    // run.
    w.Frames(2);
    EXPECT_EQ(w.f.engine.unobservedErrors(), 1);
    EXPECT_TRUE(w.f.logSink->Contains("PaintStage: the card is gone"));
}

// The panels: each grows in on its stage's start event and hides before its action runs.
class PanelWorld : public ::testing::Test {
protected:
    CraftingWorld w;
    GrindingStage* grinding = nullptr;
    ChipStage* chip = nullptr;

    void SetUp() override {
        grinding = &w.scene->CreateObject("Grinding").AddComponent<GrindingStage>();
        chip = &w.scene->CreateObject("Chip").AddComponent<ChipStage>();
        w.scene->CreateObject("Tutorial").AddComponent<ChipStageTutorial>();
        // Bound before a panel is made, since MakePanel has the container inject the panel.
        w.container->BindInstance(*grinding);
    }
    template <class Panel>
    Panel& MakePanel(const char* buttonField) {
        GameObject& o = w.scene->CreateObject("Panel", &w.canvas->gameObject());
        o.AddComponent<RectTransform>();
        GameObject& b = w.scene->CreateObject("Button", &o);
        // Centred on the panel and 200 by 100 in size, so that a tap in the middle of the screen
        // lands on it.
        b.AddComponent<RectTransform>().Place({0.5f, 0.5f}, {200, 100}, {0, 0});
        b.AddComponent<Image>();
        b.AddComponent<Button>();
        Panel& panel = o.AddComponent<Panel>();
        fixture::SetRef(panel, buttonField, &b);
        fixture::SetField<float>(panel, "animationDuration", 0.2f);
        // Starts hidden, so the stage's start event has to bring it up.
        o.SetActive(false);
        w.container->Inject(panel);
        return panel;
    }
};

TEST_F(PanelWorld, TheGrindingAndJoystickPanelsShowOnTheGrindingStartAndTheChipEndHidesTheStick) {
    CompleteGrindingUI& done = MakePanel<CompleteGrindingUI>("nextStageButton");
    GameObject& stickPanel = w.scene->CreateObject("StickPanel", &w.canvas->gameObject());
    stickPanel.AddComponent<RectTransform>();
    JoystickControlUI& stick = stickPanel.AddComponent<JoystickControlUI>();
    stickPanel.SetActive(false);
    // Handed its two stages directly and not through the container, as it follows both: the
    // grinding start shows it and the chip stage's end hides it.
    stick.Construct(*grinding, *chip);
    fixture::SetField<float>(stick, "animationDuration", 0.2f);

    // The event is raised by hand, so the panels are tested without running a grinding stage.
    grinding->StartGrindingEvent.Raise();
    // The animation takes 0.2 s, so 0.3 s covers it with some to spare.
    w.Seconds(0.3f);
    EXPECT_TRUE(done.isUIEnabled);
    EXPECT_TRUE(stick.isUIEnabled);
    chip->FinishChipStageEvent.Raise();
    w.Seconds(0.3f);
    EXPECT_FALSE(stick.isUIEnabled);
    EXPECT_FALSE(stickPanel.activeSelf());
}

TEST_F(PanelWorld, TheChipPanelHidesBeforeItEndsTheStageOncePerPress) {
    ChipStageUI& panel = MakePanel<ChipStageUI>("nextStageButton");
    int finishes = 0;
    bool hiddenAtFinish = false;
    const Subscription counting = chip->FinishChipStageEvent.Add([&] {
        ++finishes;
        // Notes whether the panel is hidden at the very moment the event arrives; looking
        // afterwards could not show the order.
        hiddenAtFinish = !panel.gameObject().activeSelf();
    });
    chip->StartChipStageEvent.Raise();
    w.Seconds(0.3f);
    w.input->TapScreen(w.f.engine.screen().size() * 0.5f);
    // Halfway through the 0.2 s of shrinking, where the stage must not have ended yet.
    w.Seconds(0.1f);
    EXPECT_EQ(finishes, 0);  // still shrinking
    w.Seconds(0.3f);
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(hiddenAtFinish);
    // The panel is gone by now, so a tap on the same spot must not end the stage a second time.
    w.input->TapScreen(w.f.engine.screen().size() * 0.5f);
    w.Seconds(0.3f);
    EXPECT_EQ(finishes, 1);
}

// The bar shows the share of the card's pieces left and counts them down; once none is left
// DONE pulses, and it settles back to its size when the panel goes.
TEST_F(PanelWorld, TheBarCountsThePiecesLeftAndDonePulsesOnceNoneIsLeft) {
    CreditCardBehaviour& card = w.SpawnCard();
    w.Frames(1);
    // The bar reads the pieces left from the grinding stage's card, so the card is set before the
    // bar is injected.
    fixture::SetRef(*grinding, "creditCard", &card.gameObject());
    GameObject& panel = w.scene->CreateObject("Progress", &w.canvas->gameObject());
    panel.AddComponent<RectTransform>();
    Image& fill = w.scene->CreateObject("Fill", &panel).AddComponent<Image>();
    Text& label = w.scene->CreateObject("Label", &panel).AddComponent<Text>();
    GameObject& done = w.scene->CreateObject("Done", &panel);
    done.AddComponent<RectTransform>();
    ButtonPulse& pulse = done.AddComponent<ButtonPulse>();
    fixture::SetField<float>(pulse, "growth", 0.2f);
    fixture::SetField<float>(pulse, "time", 0.4f);
    GrindingProgressUI& bar = panel.AddComponent<GrindingProgressUI>();
    fixture::SetRef(bar, "fill", &fill.gameObject());
    fixture::SetRef(bar, "label", &label.gameObject());
    fixture::SetRef(bar, "donePulse", &done);
    fixture::SetField<std::string>(bar, "leftFormat", "{0} left");
    fixture::SetField<std::string>(bar, "doneText", "All smooth!");
    w.container->Inject(bar);

    // Taken while the pieces are all attached; ground ones leave the card and would be missing
    // from a later search.
    std::vector<Grindeable*> pieces = card.gameObject().GetComponentsInChildren<Grindeable>();
    const struct {
        int ground;  // pieces ground so far, of 4
        float fill;
        const char* label;
        bool pulsing;
    } steps[] = {{0, 1, "4 left", false},
                 {1, 0.75f, "3 left", false},
                 {3, 0.25f, "1 left", false},
                 {4, 0, "All smooth!", true}};
    // Carries over from step to step, so each step grinds just the difference: going from 1 to 3
    // grinds pieces 1 and 2.
    int ground = 0;
    for (const auto& step : steps) {
        for (; ground < step.ground; ++ground)
            pieces[static_cast<std::size_t>(ground)]->BeGrinded();
        w.Frames(1);
        // The fill is the share left: one of four ground leaves 3 / 4 = 0.75.
        EXPECT_FLOAT_EQ(fill.fillAmount, step.fill) << step.label;
        EXPECT_EQ(label.text, step.label);
        EXPECT_EQ(pulse.isPulsing, step.pulsing) << step.label;
    }
    float biggest = 1;
    // Thirty frames are 0.5 s, longer than the pulse time of 0.4 s, so the peak is seen. With a
    // growth of 0.2 it should lie near 1.2.
    for (int i = 0; i < 30; ++i) {
        w.Frames(1);
        biggest = std::max(biggest, done.transform().localScale().x);
    }
    EXPECT_GT(biggest, 1.15f);
    panel.SetActive(false);
    // No frame runs after the panel is switched off, so the pulse must stop and restore the scale
    // while it is being disabled.
    EXPECT_FALSE(pulse.isPulsing);
    EXPECT_FLOAT_EQ(done.transform().localScale().x, 1);
}

// A slot's outline blinks down to its floor and never vanishes.
TEST(DotLine, WithAFloorItBlinksDownToItAndStaysInSight) {
    CraftingWorld w;
    GameObject& line = w.scene->CreateObject("Outline");
    // Kept off while the fields are set, so that the blink starts with these values once the line
    // is switched on.
    line.SetActive(false);
    SpriteRenderer& sprite = line.AddComponent<SpriteRenderer>();
    DotLineAnimation& blink = line.AddComponent<DotLineAnimation>();
    fixture::SetRef(blink, "render", &line);
    fixture::SetField<float>(blink, "timeToFade", 0.5f);
    fixture::SetField<float>(blink, "fadeTo", 0.4f);
    line.SetActive(true);
    float lowest = 1;
    // Ninety frames are 1.5 s, three fades of 0.5 s, so the low point is passed more than once.
    for (int i = 0; i < 90; ++i) {
        w.Frames(1);
        lowest = std::min(lowest, sprite.color.a);
    }
    // Checks both sides: the alpha must get down to the floor and must not go below it.
    EXPECT_NEAR(lowest, 0.4f, 0.03f);
}

TEST(DotLine, BlinksFromItsAlphaDownToNothingAgainAndAgainAndFreezesWhenOff) {
    CraftingWorld w;
    GameObject& line = w.scene->CreateObject("Line");
    line.SetActive(false);
    SpriteRenderer& sprite = line.AddComponent<SpriteRenderer>();
    // Starts below 1 to show that the fade scales from the sprite's own alpha.
    sprite.color.a = 0.8f;
    DotLineAnimation& blink = line.AddComponent<DotLineAnimation>();
    fixture::SetRef(blink, "render", &line);
    fixture::SetField<float>(blink, "timeToFade", 0.5f);
    *std::get<AnimationCurve*>(fixture::FindField(blink, "fadeCurve").value) =
        AnimationCurve({{0, 0, 1, 1}, {1, 1, 1, 1}});
    line.SetActive(true);
    // Half of the 0.5 s fade on a straight curve, so the alpha is half of 0.8, which is 0.4.
    w.Seconds(0.25f);
    EXPECT_NEAR(sprite.color.a, 0.4f, 0.05f);
    w.Seconds(0.5f);
    EXPECT_NEAR(sprite.color.a, 0.4f, 0.05f);  // the next blink, again from 0.8
    // The value is read after the switch-off, and from then on it must not change.
    line.SetActive(false);
    const float frozen = sprite.color.a;
    w.Seconds(0.2f);
    EXPECT_FLOAT_EQ(sprite.color.a, frozen);
}

}  // namespace
}  // namespace teller::craftingtest
