/*
 * Checks which template Spawner picks, where the copy is placed and whether it is injected before
 * it is created. SpawnWorld builds a scene with anchors and labelled templates, binds the real
 * Spawner and SpawnFactory in a container, and injects the scene before waking it. A copy carries
 * the label of its template, and that is how the tests tell which one was used. The random choices
 * are repeated under several fixed seeds, with a new world for each, because spawning uses up card
 * templates.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/DataHolder.h"
#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "core/SpawnFactory.h"
#include "core/Spawner.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/di/Container.h"

namespace teller {
namespace {

// Stands for a client, a cop or a card blank: it remembers whether it was injected before it
// was created.
class SpawnProbe : public Component {
public:
    TELLER_COMPONENT(SpawnProbe)
    void Construct(DataHolder& holder) { data = &holder; }
    void Reflect(Fields& f) override { f("label", label); }
    // The container calls Construct, so a null pointer here means the copy was created before
    // injection reached it.
    void OnCreate() override { injectedBeforeCreate = data != nullptr; }

    std::string label;
    DataHolder* data = nullptr;
    bool injectedBeforeCreate = false;
};
TELLER_REGISTER_COMPONENT(SpawnProbe);

// A plain struct rather than a fixture, so a test can build several independent worlds in a loop;
// Spawning inherits it for tests that need just one.
struct SpawnWorld {
    // Creates a spawn point and stores it in the named field of the holder. The fields have to be
    // filled before InjectScene, because the spawner reads the positions at injection.
    GameObject& Anchor(const char* name, Vec3 at, DataHolder& holder, const char* field) {
        GameObject& o = scene.Insert(std::make_unique<GameObject>(name));
        o.transform().SetPosition(at);
        o.transform().SetEulerAngles({0, 70, 0});  // a spawn ignores the anchor's rotation
        fixture::SetRef(holder, field, &o);
        return o;
    }
    // The object is named "Template" plus the label, which lets a test look it up by name later.
    GameObject* Template(const std::string& label) {
        auto root = std::make_unique<GameObject>("Template" + label);
        root->AddComponent<SpawnProbe>().label = label;
        return &scene.AddTemplate(std::move(root));
    }

    // A scene with the anchors, a spawner holding `cards` blanks (A, B, C...) and two clients.
    void Build(int cards, const std::vector<std::string>& clients = {"Ann", "Bob"}) {
        GameObject& holderObject = scene.Insert(std::make_unique<GameObject>("DataHolder"));
        DataHolder& holder = holderObject.AddComponent<DataHolder>();
        clientAnchor = &Anchor("ClientSpawn", {1, 0, 5}, holder, "ClientSpawnPoint");
        Anchor("CopSpawn", {2, 0, 6}, holder, "CopSpawnPoint");
        leftAnchor = &Anchor("LeftTool", {-1, 1, 0}, holder, "leftToolSpawnPoint");
        Anchor("RightTool", {3, 1, 0}, holder, "rightToolSpawnPoint");

        GameObject& spawnerObject = scene.Insert(std::make_unique<GameObject>("Spawner"));
        spawner = &spawnerObject.AddComponent<Spawner>();
        std::vector<GameObject*> blanks;
        // Labels run from A upwards, so three cards give A, B and C, and C is the blank that ends
        // up being reused.
        for (int i = 0; i < cards; ++i)
            blanks.push_back(Template(std::string(1, char('A' + i))));
        fixture::SetRefList(*spawner, "rawCardTemplates", blanks);
        std::vector<GameObject*> people;
        for (const std::string& client : clients)
            people.push_back(Template(client));
        fixture::SetRefList(*spawner, "clientsArray", people);
        fixture::SetRef(*spawner, "armedCopTemplate", Template("Armed"));
        fixture::SetRef(*spawner, "unarmedCopTemplate", Template("Unarmed"));
        fixture::SetRef(*spawner, "grinder", Template("Grinder"));

        container.BindNew<SpawnFactory>();
        container.BindFromScene<DataHolder>();
        container.BindFromScene<Spawner>();
        // Injection comes before waking, so components already have their dependencies when the
        // scene starts them.
        container.InjectScene();
        scene.AwakenAll();
    }

    // Spawns for real: the call uses up card templates, so a second call continues where the first
    // stopped.
    std::vector<std::string> Cards(int count) {
        std::vector<std::string> labels;
        for (int i = 0; i < count; ++i)
            labels.push_back(spawner->SpawnCreditCard<SpawnProbe>().label);
        return labels;
    }

    // The order matters: scene refers into f, and the container takes the address of that scene.
    // They are destroyed in reverse, so the container goes before the engine it points into.
    fixture::GameFixture f;
    Scene& scene = *f.engine.activeScene();
    di::Container container{nullptr, &scene};
    Spawner* spawner = nullptr;
    GameObject* clientAnchor = nullptr;
    GameObject* leftAnchor = nullptr;
};

class Spawning : public ::testing::Test, public SpawnWorld {};

TEST_F(Spawning, CardBlanksButTheLastAreUsedOnceThenTheLastForever) {
    // With three templates, A and B come first in either order and then C for good. With one
    // template there is no first round, and A is used from the start.
    const struct {
        int templates;
        std::set<std::string> firstOnes;  // the first cards, in any order
        std::string later;
    } cases[] = {
        {3, {"A", "B"}, "C"},
        {2, {"A"}, "B"},
        {1, {}, "A"},
    };
    for (const auto& c : cases) {
        for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
            SpawnWorld fresh;  // a new scene per draw
            fresh.f.engine.random().Seed(seed);
            fresh.Build(c.templates);
            // Comparing as a set ignores the drawn order, but a repeated blank would leave a label
            // missing and fail.
            const std::vector<std::string> first =
                fresh.Cards(static_cast<int>(c.firstOnes.size()));
            EXPECT_EQ(std::set<std::string>(first.begin(), first.end()), c.firstOnes)
                << c.templates << " templates, seed " << seed;
            for (const std::string& later : fresh.Cards(5))
                EXPECT_EQ(later, c.later) << c.templates << " templates, seed " << seed;
            // The last blank is never removed, so there is always something left to spawn from.
            EXPECT_EQ(fresh.spawner->remainingCardTemplates().size(), 1u);
        }
    }
}

TEST_F(Spawning, ClientsFaceAHalfTurnWhateverTheAnchorsRotation) {
    Build(1);
    for (int i = 0; i < 4; ++i) {
        SpawnProbe& client = spawner->SpawnClient<SpawnProbe>();
        // (0, 1, 0, 0) is a turn of 180 degrees about the Y axis. The anchor stands at 70 degrees,
        // so a copy that took over its rotation would fail here.
        const Quat q = client.transform().rotation();
        EXPECT_NEAR(q.x, 0, 1e-6);
        EXPECT_NEAR(q.y, 1, 1e-6);
        EXPECT_NEAR(q.z, 0, 1e-6);
        EXPECT_NEAR(q.w, 0, 1e-6);
        EXPECT_TRUE(client.label == "Ann" || client.label == "Bob") << client.label;
        EXPECT_EQ(client.transform().position(), Vec3(1, 0, 5));
    }
}

TEST(SpawningClients, NoClientComesTwiceInARowWhileThereIsAnother) {
    const struct {
        std::vector<std::string> clients;
    } cases[] = {{{"Ann"}}, {{"Ann", "Bob"}}, {{"Ann", "Bob", "Cy", "Di"}}};
    for (const auto& c : cases) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            SpawnWorld world;
            world.f.engine.random().Seed(seed);
            world.Build(1, c.clients);
            std::set<std::string> met;
            std::string last;
            for (int visit = 0; visit < 60; ++visit) {
                const std::string label = world.spawner->SpawnClient<SpawnProbe>().label;
                // With a single client a repeat cannot be avoided, so the rule is checked only
                // when there is a choice. The first visit passes because last starts out empty and
                // no label is.
                if (c.clients.size() > 1) {
                    EXPECT_NE(label, last) << "visit " << visit << ", seed " << seed;
                }
                met.insert(label);
                last = label;
            }
            // Stepping over the last one must not starve the template after it.
            EXPECT_EQ(met.size(), c.clients.size()) << "seed " << seed;
        }
    }
}

TEST_F(Spawning, PositionsAreReadAtInjection) {
    Build(1);
    // The anchors are moved after injection, and the copies must still appear at the old places.
    clientAnchor->transform().SetPosition({9, 9, 9});
    leftAnchor->transform().SetPosition({8, 8, 8});
    EXPECT_EQ(spawner->SpawnClient<SpawnProbe>().transform().position(), Vec3(1, 0, 5));
    EXPECT_EQ(spawner->SpawnCreditCard<SpawnProbe>().transform().position(), Vec3(-1, 1, 0));
    EXPECT_EQ(spawner->SpawnArmedCop<SpawnProbe>().transform().position(), Vec3(2, 0, 6));
    // The cop outside uses the client's spawn point, unlike the armed cop above.
    EXPECT_EQ(spawner->SpawnCopOutside<SpawnProbe>().transform().position(), Vec3(1, 0, 5));
    EXPECT_EQ(spawner->SpawnGrinder<SpawnProbe>().transform().position(), Vec3(3, 1, 0));
}

TEST_F(Spawning, CopiesAreInjectedBeforeTheyAreCreatedAndLieAtTheTopLevel) {
    Build(1);
    // Captureless lambdas convert to plain function pointers, so a row can pair a label with the
    // call that should produce it. Build(1) leaves A as the only card blank.
    const struct {
        const char* label;
        SpawnProbe& (*spawn)(Spawner&);
    } cases[] = {
        {"Armed", [](Spawner& s) -> SpawnProbe& { return s.SpawnArmedCop<SpawnProbe>(); }},
        {"Unarmed", [](Spawner& s) -> SpawnProbe& { return s.SpawnUnarmedCop<SpawnProbe>(); }},
        {"Grinder", [](Spawner& s) -> SpawnProbe& { return s.SpawnGrinder<SpawnProbe>(); }},
        {"A", [](Spawner& s) -> SpawnProbe& { return s.SpawnCreditCard<SpawnProbe>(); }},
    };
    for (const auto& c : cases) {
        SpawnProbe& copy = c.spawn(*spawner);
        EXPECT_EQ(copy.label, c.label);
        EXPECT_TRUE(copy.injectedBeforeCreate) << c.label;
        EXPECT_EQ(copy.gameObject().parent(), nullptr) << c.label;
        const Quat q = copy.transform().rotation();
        EXPECT_NEAR(q.w, 1, 1e-6) << c.label << " has no rotation";
    }
}

TEST_F(Spawning, FactoryPlacesUnderAParentAndRefusesAMissingKind) {
    Build(1);
    SpawnFactory& factory = container.Resolve<SpawnFactory>();
    GameObject& parent = scene.CreateObject("Parent");
    parent.transform().SetPosition({10, 0, 0});
    Ref<GameObject> grinder(scene.FindTemplate("TemplateGrinder"));
    // The parent stands at x = 10 and the child is asked for at x = 11. Were the position taken as
    // local to the parent, the child would end up at 21.
    SpawnProbe& child =
        factory.CreateObject<SpawnProbe>(grinder, {11, 0, 0}, math::kIdentity, &parent);
    EXPECT_EQ(child.gameObject().parent(), &parent);
    EXPECT_EQ(child.transform().position(), Vec3(11, 0, 0)) << "the position is a world one";
    EXPECT_TRUE(child.injectedBeforeCreate);
    // The grinder template holds a SpawnProbe but no DataHolder, so asking for that kind has to
    // throw instead of handing back a reference to nothing.
    EXPECT_THROW(factory.CreateObject<DataHolder>(grinder, {}, math::kIdentity),
                 std::runtime_error);
}

}  // namespace
}  // namespace teller
