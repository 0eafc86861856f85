/*
 * Sets up the world in the constructor and gives tests the means to fill it and to move time on.
 * Free functions write assets into a component's fields by name; ClientTemplate uses them to
 * assemble a client, and SpawnClient passes that template to the factory resolved from the
 * container. Nothing advances until Frames or RunUntil is called, in fixed steps of kDt. A test
 * fixture inherits from IDCheckWorld and uses its members directly.
 */
#pragma once
// A small bank for unit tests of the ID check's characters: an engine with tweens, physics and
// navigation, a floor with a navigation surface, the scene anchors, and a container that injects
// the spawn factory and the anchors. Templates are made in code.

#include <memory>
#include <string>
#include <vector>

#include "core/DataHolder.h"
#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "core/SpawnFactory.h"
#include "idcheck/ClientBehaviour.h"
#include "idcheck/IDCard.h"
#include "platform/anim/Animator.h"
#include "platform/di/Container.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/ui/Sprite.h"

namespace teller::idchecktest {

// No file is read: the handle gets the finished material, with a path made up from the name.
inline Asset<Material> MakeMaterial(const std::string& name, Color color) {
    auto material = std::make_shared<Material>();
    material->color = color;
    return Asset<Material>::Of(std::move(material), "materials/" + name + ".material.json");
}

// The field gives a pointer to the component's own handle, so the assignment changes the
// component. std::get throws if the named field is not an asset.
inline void SetAsset(Component& c, std::string_view name, const AssetHandle& asset) {
    *std::get<AssetField>(fixture::FindField(c, name).value).handle = asset;
}

inline void SetAssetList(Component& c, std::string_view name,
                         const std::vector<Asset<Material>>& assets) {
    ListField list = std::get<ListField>(fixture::FindField(c, name).value);
    // Resized first, because the loop writes through pointers to elements that must already exist.
    list.resize(list.list, assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i)
        *std::get<AssetField>(list.at(list.list, i).value).handle = assets[i];
}

inline Asset<Sprite> MakeLesson(const std::string& name) {
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = "textures/" + name + ".png";
    std::string path = sprite->texture;  // read before the move: argument order is unspecified
    return Asset<Sprite>::Of(std::move(sprite), std::move(path));
}

class IDCheckWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    IDCheckWorld() {
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        f.engine.EmplaceSystem<PhysicsWorld>();
        nav = &f.engine.EmplaceSystem<NavigationSystem>(f.engine);
        scene = &f.engine.NewScene("Bank");

        GameObject& floor = scene->CreateObject("Floor");
        // The box is 0.2 high, so a centre at -0.1 puts its top at y 0, the height of the counter
        // and of SpawnClient's default position.
        floor.transform().SetPosition({0, -0.1f, 0});
        BoxCollider& box = floor.AddComponent<BoxCollider>();
        box.size = {30, 0.2f, 30};
        box.walkable = true;
        floor.AddComponent<NavMeshSurface>();

        data = &scene->CreateObject("DataHolder").AddComponent<DataHolder>();
        counter = &Anchor("Counter", {0, 0, 0});
        // The counter at the origin is the only way in, and SpawnClient's default position is the
        // same spot.
        fixture::SetRefList(*data, "MoveInPoints", {counter});
        fixture::SetRef(*data, "IDHolder", &Anchor("IDHolder", {0.5f, 1, -0.5f}, 30));
        fixture::SetRef(*data, "IDSpotAtCamera", &Anchor("IDSpot", {0, 2, -2}));

        container = std::make_unique<di::Container>(nullptr, scene);
        container->BindNew<SpawnFactory>();
        container->BindFromScene<DataHolder>();
        // Comes after the floor and its surface have been made, so that there is something to
        // build from.
        nav->Build();
    }

    // The heading is a turn about the y axis in degrees. The scene owns the object.
    GameObject& Anchor(const std::string& name, Vec3 at, float heading = 0) {
        GameObject& o = scene->CreateObject(name);
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles({0, heading, 0});
        return o;
    }

    // An ID card template whose visible surface is a child "Face".
    GameObject& IDTemplate(const std::string& clientName) {
        auto root = std::make_unique<GameObject>("ID" + clientName);
        // For "Anna" the template is called "IDAnna" and the card's clientName stays "Anna".
        fixture::SetField<std::string>(root->AddComponent<IDCard>(), "clientName", clientName);
        auto face = std::make_unique<GameObject>("Face");
        face->AddComponent<MeshRenderer>();
        root->AdoptChild(std::move(face));
        return scene->AddTemplate(std::move(root));
    }

    // A client template with two ID templates, one genuine and two fake materials.
    GameObject& ClientTemplate(float fakeChance) {
        auto root = std::make_unique<GameObject>("Client");
        root->AddComponent<NavMeshAgent>();
        root->AddComponent<Animator>();
        ClientBehaviour& client = root->AddComponent<ClientBehaviour>();
        fixture::SetField<float>(client, "chanceOfShowingFakeID", fakeChance);
        SetAsset(client, "coorectIDMaterial", genuine);
        SetAssetList(client, "fakeIDMaterials", fakes);
        SetAsset(client, "coorectIDLesson", genuineLesson);
        ListField lessons = std::get<ListField>(fixture::FindField(client, "fakeIDLessons").value);
        lessons.resize(lessons.list, fakeLessons.size());
        for (std::size_t i = 0; i < fakeLessons.size(); ++i)
            *std::get<AssetField>(lessons.at(lessons.list, i).value).handle = fakeLessons[i];
        ListField flaws = std::get<ListField>(fixture::FindField(client, "fakeIDFlaws").value);
        flaws.resize(flaws.list, fakeFlaws.size());
        for (std::size_t i = 0; i < fakeFlaws.size(); ++i)
            *std::get<std::string*>(flaws.at(flaws.list, i).value) = fakeFlaws[i];
        // Each call makes a new pair of ID templates, so the pointers kept from an earlier client
        // are replaced.
        lastIDTemplates = {&IDTemplate("Anna"), &IDTemplate("Boris")};
        fixture::SetRefList(client, "idTemplates", lastIDTemplates);
        return scene->AddTemplate(std::move(root));
    }

    ClientBehaviour& SpawnClient(float fakeChance = 0.5f, Vec3 at = {0, 0, 0}) {
        // Makes a new client template on every call, so clients with different chances can stand
        // in one scene.
        SpawnFactory& factory = container->Resolve<SpawnFactory>();
        return factory.CreateClient(Ref<GameObject>(&ClientTemplate(fakeChance)), at);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            f.engine.Frame(kDt);
    }

    // Runs frames until `done`; false if it did not hold within `maxFrames`.
    template <class Done>
    bool RunUntil(Done done, int maxFrames = 60 * 30) {
        // Tests `done` before each frame, so a condition that already holds costs no frame, and
        // once more after the last. It is called repeatedly and should have no side effects. The
        // default of 60 * 30 is 1800 frames, or 30 seconds.
        for (int i = 0; i < maxFrames && !done(); ++i)
            f.engine.Frame(kDt);
        return done();
    }

    // Declared before the container, so it is destroyed after it: the engine and its scene outlast
    // what was bound to them.
    fixture::GameFixture f;
    Scene* scene = nullptr;
    NavigationSystem* nav = nullptr;
    DataHolder* data = nullptr;
    GameObject* counter = nullptr;
    std::vector<GameObject*> lastIDTemplates;  // of the last client template made
    std::unique_ptr<di::Container> container;
    Asset<Material> genuine = MakeMaterial("Genuine", Color::White());
    std::vector<Asset<Material>> fakes = {MakeMaterial("FakeRed", {1, 0, 0, 1}),
                                          MakeMaterial("FakeBlue", {0, 0, 1, 1})};
    // The lessons, one per fake material in the same order, and the genuine card's.
    Asset<Sprite> genuineLesson = MakeLesson("GenuineTicked");
    std::vector<Asset<Sprite>> fakeLessons = {MakeLesson("RedCircled"), MakeLesson("BlueCircled")};
    // Matched by index with the fakes and lessons: 0 is FakeRed, RedCircled and "red ink". A new
    // fake needs an entry in all three lists.
    std::vector<std::string> fakeFlaws = {"red ink", "blue ink"};
};

}  // namespace teller::idchecktest
