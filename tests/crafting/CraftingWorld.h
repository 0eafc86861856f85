/*
 * Builds a scene in code and lets a test step through it frame by frame. The constructor fills the
 * engine and scene first, then the container that looks components up in that scene, and last
 * injects the components it added by hand. SpawnCard builds a fresh template and has the
 * container's SpawnFactory make a card from it, so whatever a card asks for must be bound and
 * present by then. Time passes only when a test calls Frames, Seconds or a joystick method, and
 * all of them step the same engine by kDt.
 */
#pragma once
// A small workbench for unit tests of the crafting stages: an engine with tweens, physics, input
// and the interface, the scene anchors, a point counter, a floating joystick on a canvas, and a
// card template made in code (a body, pieces around it, chip start points, paint points, lines
// and a barrier). A container injects what the crafting classes ask for.

#include <memory>
#include <string>
#include <vector>

#include "core/DataHolder.h"
#include "core/GameFixture.h"
#include "core/LevelCounter.h"
#include "core/PointCounter.h"
#include "core/SceneFields.h"
#include "core/SpawnFactory.h"
#include "crafting/ChipStage.h"
#include "crafting/ChipStageTutorial.h"
#include "crafting/CreditCardBehaviour.h"
#include "crafting/Grindeable.h"
#include "crafting/PaintPoint.h"
#include "crafting/PaintStage.h"
#include "platform/audio/Audio.h"
#include "platform/di/Container.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"
#include "platform/world/Camera.h"

namespace teller::craftingtest {

// Writes through the reflected list field called name. The list has to be resized first, because
// the loop assigns into elements that must already exist; an empty vector just empties it.
// std::get throws if the field is not a list or its elements are not assets.
inline void SetMaterials(Component& c, std::string_view name,
                         const std::vector<Asset<Material>>& assets) {
    ListField list = std::get<ListField>(fixture::FindField(c, name).value);
    list.resize(list.list, assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i)
        *std::get<AssetField>(list.at(list.list, i).value).handle = assets[i];
}

// Two calls with the same name give equal paths but separate Material objects.
inline Asset<Material> MakeMaterial(const std::string& name) {
    return Asset<Material>::Of(std::make_shared<Material>(), "materials/" + name);
}

// A tenth of a second of quiet, known by its path.
inline Asset<Sound> MakeSound(const std::string& name) {
    auto sound = std::make_shared<Sound>();
    // Dividing before multiplying by the channel count keeps whole frames: a rate of 44100 with
    // two channels would give 4410 frames, so 8820 samples.
    sound->samples.assign(kMixRate / 10 * kMixChannels, 0.0f);
    return Asset<Sound>::Of(sound, "sounds/" + name);
}

// The raw pointers are set once in the constructor and point at objects the engine in f made, so
// they must not outlive the instance.
class CraftingWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;
    static constexpr int kPieces = 4;
    // Same height and depth as the first chip start point at x 0.3, so the way between them is a
    // straight 0.5 along x.
    static constexpr Vec3 kChipSlot{-0.2f, 0.06f, 0.1f};

    CraftingWorld() : levels(f.store, f.analytics) {
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        f.engine.EmplaceSystem<PhysicsWorld>();
        input = &f.engine.EmplaceSystem<InputSystem>();
        f.engine.EmplaceSystem<UiSystem>();
        audio = &f.engine.EmplaceSystem<Audio>();
        scene = &f.engine.NewScene("Bench");

        data = &scene->CreateObject("DataHolder").AddComponent<DataHolder>();
        for (const auto& [field, at] :
             std::vector<std::pair<const char*, Vec3>>{{"CardSpotOnTable", {0, 0, 0}},
                                                       {"GrinderSpotOnTable", {1, 0, 0}},
                                                       {"leftToolSpawnPoint", {-3, 1, 0}},
                                                       {"rightToolSpawnPoint", {3, 1, 0}},
                                                       {"CardSpotAtCamera", {0, 2, 0}},
                                                       {"ChipSpawnPoint", {0.5f, 2.5f, 0}},
                                                       {"IntermediateCardSpot2", {5, 1, 0}},
                                                       {"CardReciever", {5, 1, 1}}})
            fixture::SetRef(*data, field, &Anchor(field, at));

        GameObject& countObject = scene->CreateObject("PointCounter");
        points = &countObject.AddComponent<PointCounter>();
        // The g_ values are units and the p_ values whole tens, so a sum of one of each can be
        // read back: 43 can only be 40 and 3.
        for (const auto& [field, value] :
             std::vector<std::pair<const char*, int>>{{"g_pointsIfLessThan25", 4},
                                                      {"g_pointsIfLessThan50", 3},
                                                      {"g_pointsIfLessThan75", 2},
                                                      {"g_pointsIfLessThan95", 1},
                                                      {"p_pointsIfMoreThan90", 40},
                                                      {"p_pointsIfMoreThan70", 30},
                                                      {"p_pointsIfMoreThan45", 20},
                                                      {"p_pointsIfMoreThan20", 10}})
            fixture::SetField<int>(*points, field, value);

        GameObject& canvasObject = scene->CreateObject("Canvas");
        canvas = &canvasObject.AddComponent<Canvas>();
        GameObject& area = scene->CreateObject("Joystick", &canvasObject);
        auto& rect = area.AddComponent<RectTransform>();
        // With no size delta the area covers exactly the lower half of the canvas, and
        // HoldJoystick presses at its centre.
        rect.SetAnchors({0, 0}, {1, 0.5f});
        rect.SetSizeDelta({0, 0});
        rect.SetAnchoredPosition({0, 0});
        joystick = &area.AddComponent<FloatingJoystick>();
        joystick->radius = 100;

        container = std::make_unique<di::Container>(nullptr, scene);
        container->BindInstance(f.store);
        container->BindInstance(f.haptics);
        container->BindInstance(levels);
        // The explicit type files the fixture's object under AnalyticsService, the type the
        // crafting classes would ask for.
        container->BindInstance<AnalyticsService>(f.analytics);
        container->BindNew<SpawnFactory>();
        container->BindFromScene<DataHolder>();
        container->BindFromScene<PointCounter>();
        container->BindFromScene<FloatingJoystick>();
        // No ChipStage or ChipStageTutorial is created here; a test whose objects ask for one has
        // to add it to the scene itself.
        container->BindFromScene<ChipStage>();
        container->BindFromScene<ChipStageTutorial>();
        container->BindFromScene<PaintStage>();
        container->Inject(*points);
        // The card's paint points ask for the paint stage when the card is made.
        paintStage = &scene->CreateObject("PaintStage").AddComponent<PaintStage>();
        container->Inject(*paintStage);
    }

    GameObject& Anchor(const std::string& name, Vec3 at) {
        GameObject& o = scene->CreateObject(name);
        o.transform().SetPosition(at);
        return o;
    }

    // A card template 1 x 0.1 x 0.6 with kPieces pieces along its near edge, `chipPoints`
    // chip start points, a chip slot to their left and `paintPoints` paint points across it.
    GameObject& CardTemplate(std::vector<Asset<Material>> materials, int chipPoints = 1,
                             int paintPoints = 4) {
        auto root = std::make_unique<GameObject>("Card");
        // Stays valid after root is moved into the scene, since only ownership changes hands and
        // the object stays where it is.
        GameObject* card = root.get();
        root->AddComponent<MeshRenderer>();
        root->AddComponent<BoxCollider>().size = {1, 0.1f, 0.6f};
        CreditCardBehaviour& behaviour = root->AddComponent<CreditCardBehaviour>();
        fixture::SetRef(behaviour, "cardRender", card);
        fixture::SetField<float>(behaviour, "toSpotOnTableTime", 0.5f);
        fixture::SetField<float>(behaviour, "toCameraSpotTime", 0.5f);
        fixture::SetField<float>(behaviour, "toATMTime", 0.5f);
        SetMaterials(behaviour, "materials", materials);
        std::vector<GameObject*> pieces, starts, paints;
        for (int i = 0; i < kPieces; ++i) {
            // The card reaches z -0.3 and a piece is 0.1 deep, so a centre at -0.35 makes the
            // piece touch the edge without overlapping. Pieces are 0.15 wide and 0.2 apart,
            // leaving gaps of 0.05.
            GameObject& p =
                Child(*card, "Piece" + std::to_string(i), {-0.3f + 0.2f * i, 0, -0.35f});
            p.AddComponent<MeshRenderer>();
            p.AddComponent<BoxCollider>().size = {0.15f, 0.1f, 0.1f};
            Rigidbody& rb = p.AddComponent<Rigidbody>();
            // With gravity off and every axis frozen, a piece keeps its place on the card until
            // other code frees it.
            rb.useGravity = false;
            rb.FreezeAll();
            Grindeable& g = p.AddComponent<Grindeable>();
            fixture::SetRef(g, "creditCard", card);
            fixture::SetField<float>(g, "timeToDissapear", 0.5f);
            pieces.push_back(&p);
        }
        // Points run left from x 0.3 in steps of 0.1. A sixth would land on the chip slot at -0.2,
        // so ask for five at most.
        for (int i = 0; i < chipPoints; ++i)
            starts.push_back(
                &Child(*card, "Start" + std::to_string(i), {0.3f - 0.1f * i, 0.06f, 0.1f}));
        for (int i = 0; i < paintPoints; ++i) {
            // Each box is 0.2 wide on a 0.25 step and floats just above the card's top at 0.05.
            // The default four span x -0.5 to 0.45; a fifth would lie wholly beyond the card's
            // right edge at 0.5.
            GameObject& p =
                Child(*card, "Paint" + std::to_string(i), {-0.4f + 0.25f * i, 0.08f, 0});
            BoxCollider& box = p.AddComponent<BoxCollider>();
            box.size = {0.2f, 0.02f, 0.5f};
            box.isTrigger = true;
            p.AddComponent<PaintPoint>();
            p.SetActive(false);
            paints.push_back(&p);
        }
        fixture::SetRef(behaviour, "ChipSlot", &Child(*card, "ChipSlot", kChipSlot));
        fixture::SetRefList(behaviour, "startGrindeables", pieces);
        fixture::SetRefList(behaviour, "ChipStartPoints", starts);
        fixture::SetRefList(behaviour, "AllPaintPoints", paints);
        for (const char* name : {"box", "grindingLine", "chipLine"}) {
            GameObject& o = Child(*card, name, {0, 0, 0});
            o.SetActive(false);
            fixture::SetRef(behaviour, name, &o);
        }
        fixture::SetRef(behaviour, "FingerStartPosition",
                        &Child(*card, "FingerStart", {0.3f, 0.2f, 0}));
        fixture::SetRef(behaviour, "FingerTargetPosition",
                        &Child(*card, "FingerTarget", {-0.3f, 0.2f, 0}));
        return scene->AddTemplate(std::move(root));
    }

    // Each call adds another template to the scene, so cards with different materials or point
    // counts can stand side by side.
    CreditCardBehaviour& SpawnCard(std::vector<Asset<Material>> materials = {MakeMaterial("A")},
                                   int chipPoints = 1, int paintPoints = 4) {
        SpawnFactory& factory = container->Resolve<SpawnFactory>();
        return factory.CreateObject<CreditCardBehaviour>(
            Ref<GameObject>(&CardTemplate(std::move(materials), chipPoints, paintPoints)),
            data->leftToolSpawnPoint->transform().position(), math::kIdentity);
    }

    // Pushes the joystick and keeps it pushed; Release lets it go.
    void HoldJoystick(Vec2 direction) {
        // Letting go first means a second call never leaves two fingers down; it also costs a
        // frame, so a hold takes four in all.
        ReleaseJoystick();
        const Vec2 press = f.engine.screen().size() * Vec2(0.5f, 0.25f);
        // The drag length is the joystick's radius of 100 in canvas units turned into pixels, so a
        // unit direction pushes the stick fully: at scale factor 2, (1, 0) moves 200 pixels. It
        // lasts 0.01 s, less than one frame.
        stickFinger =
            input->Drag(press, press + direction * 100.0f * canvas->scaleFactor(), 0.01f, false);
        Frames(3);
    }
    // Harmless with no finger down, but it still runs one frame.
    void ReleaseJoystick() {
        if (stickFinger >= 0)
            input->Release(stickFinger);
        stickFinger = -1;
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            f.engine.Frame(kDt);
    }
    // Adding a half rounds to the nearest frame, so 0.5 s is 30 frames and a quotient of 5.9999
    // gives 6 instead of 5. Anything under half a frame runs none.
    void Seconds(float s) { Frames(static_cast<int>(s / kDt + 0.5f)); }

    // Declaration order matters: levels is built from f, and container, declared later, is
    // destroyed before the store, haptics and levels it was bound to.
    fixture::GameFixture f;
    LevelCounter levels;
    Scene* scene = nullptr;
    InputSystem* input = nullptr;
    Audio* audio = nullptr;
    DataHolder* data = nullptr;
    PointCounter* points = nullptr;
    PaintStage* paintStage = nullptr;
    Canvas* canvas = nullptr;
    FloatingJoystick* joystick = nullptr;
    std::unique_ptr<di::Container> container;
    // Id of the finger holding the stick, or -1 when there is none.
    int stickFinger = -1;

private:
    static GameObject& Child(GameObject& parent, const std::string& name, Vec3 at) {
        auto child = std::make_unique<GameObject>(name);
        child->transform().SetLocalPosition(at);
        // Taken before the move, which leaves child null; the parent owns the object from then on.
        GameObject& ref = *child;
        parent.AdoptChild(std::move(child));
        return ref;
    }
};

}  // namespace teller::craftingtest
