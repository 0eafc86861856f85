/*
 * Checks a client's visit to the counter in pieces: turning, leaving, showing and hiding an ID
 * card, and the number printed on it. A typical test spawns a client through the fixture, starts
 * one coroutine or call, steps frames until its task is done, and reads the animator, agent, card
 * or log. The points of the way in and out live in data outside the client, so tests that need
 * their own set them before they spawn. Loops over cases destroy their client and run a frame
 * before the next one.
 */
#include <gtest/gtest.h>

#include <set>

#include <nlohmann/json.hpp>
#include "idcheck/IDCheckWorld.h"
#include "platform/render/TextMesh.h"

#include "platform/anim/AnimatorController.h"

namespace teller::idchecktest {
namespace {

class Client : public ::testing::Test, public IDCheckWorld {
protected:
    // A client standing at the counter, its walk in done.
    ClientBehaviour& StandingClient(float fakeChance = 0.5f) {
        ClientBehaviour& client = SpawnClient(fakeChance);
        Frames(2);
        return client;
    }
    Animator& AnimatorOf(ClientBehaviour& c) { return *c.gameObject().GetComponent<Animator>(); }
    NavMeshAgent& AgentOf(ClientBehaviour& c) {
        return *c.gameObject().GetComponent<NavMeshAgent>();
    }
};

// The two ways out, each with its animator flag. The walks are called directly: g++ 12
// miscompiles coroutine calls through pointers to member functions.
struct WayOut {
    // The animator bool that the walk raises at its start and clears at its end.
    const char* flag;
    bool running;
    Task<> Leave(ClientBehaviour& client) const {
        return running ? client.RunOutAsync() : client.WalkOutAsync();
    }
};
constexpr WayOut kWaysOut[] = {{"IsRunning", true}, {"IsWalkingSad", false}};

// The start headings 100.4 and 99.6 round to 100 and must end the turn inside the call, before a
// frame runs, while 101 is one degree off and must still turn. 10 and 250 approach from either
// side.
TEST_F(Client, TurnsToTheCopsUntilItsRoundedHeadingIs100) {
    const struct {
        float startHeading;
        bool atOnce;
    } cases[] = {
        {100, true}, {100.4f, true}, {99.6f, true}, {10, false}, {250, false}, {101, false},
    };
    for (const auto& c : cases) {
        ClientBehaviour& client = StandingClient();
        client.transform().SetEulerAngles({0, c.startHeading, 0});
        Task<> turn = client.LookAtCopAsync();
        EXPECT_EQ(turn.IsDone(), c.atOnce) << "from " << c.startHeading;
        ASSERT_TRUE(RunUntil([&] { return turn.IsDone(); }, 60 * 10)) << "from " << c.startHeading;
        EXPECT_EQ(math::Round(math::Heading(client.transform().rotation())), 100)
            << "from " << c.startHeading;
        scene->Destroy(client.gameObject());
        Frames(1);
    }
}

TEST_F(Client, ATurnToHeadingZeroEndsFromJustBelowAFullTurn) {
    ClientBehaviour& client = StandingClient();
    client.transform().SetEulerAngles({0, 340, 0});
    // Going up from 340 the heading can pass values such as 359.7, which round to 360 and not to
    // 0. A plain comparison with 0 could miss them and keep turning.
    Task<> turn = TurnToHeadingAsync(client, 0, client.DestroyToken());
    ASSERT_TRUE(RunUntil([&] { return turn.IsDone(); }, 60 * 10))
        << "a heading that rounds to 360 is the heading 0";
}

TEST_F(Client, SadWalkOutLowersTheAgentsSpeedByTwoForGood) {
    for (const float speed : {3.5f, 5.0f, 2.0f}) {
        ClientBehaviour& client = StandingClient();
        AgentOf(client).SetSpeed(speed);
        // The way out has no points here, so the walk is over within these frames and the speed
        // read below is what it leaves behind: 3.5 gives 1.5, and 2 gives 0.
        client.WalkOutAsync().Forget();
        Frames(3);
        EXPECT_FLOAT_EQ(AgentOf(client).speed(), speed - 2) << "from " << speed;
        scene->Destroy(client.gameObject());
        Frames(1);
    }
}

TEST_F(Client, HideIDWithoutACardOnlyClearsShowedID) {
    ClientBehaviour& client = StandingClient();
    client.IsIDCorrect = true;
    // Both flags are set by hand and no card is shown, so ID is null from the start. The root
    // count below tells whether HideID adds or removes objects.
    client.ShowedID = true;
    const std::size_t objects = scene->roots().size();
    client.HideID();
    Frames(1);
    EXPECT_FALSE(client.ShowedID);
    EXPECT_TRUE(client.IsIDCorrect) << "the last verdict is kept";
    EXPECT_EQ(client.ID.Get(), nullptr);
    EXPECT_EQ(scene->roots().size(), objects);
}

TEST_F(Client, HideIDDestroysTheShownCardAndKeepsTheVerdict) {
    ClientBehaviour& client = StandingClient(0);
    client.ShowID();
    // The card is fetched first because the client may drop its reference when it hides. No frame
    // runs before the check, so the object marked for destruction can still be read.
    GameObject* card = &client.ID->gameObject();
    client.HideID();
    EXPECT_TRUE(card->isDestroyPending());
    EXPECT_FALSE(client.ShowedID);
    EXPECT_TRUE(client.IsIDCorrect);
}

// An empty way out ends at once; a controller that declares no parameters records each flag
// the client touches as a warning, and the flag ends cleared.
TEST_F(Client, AnEmptyWayOutEndsAtOnceWithItsFlagSetAndCleared) {
    for (const WayOut& c : kWaysOut) {
        ClientBehaviour& client = StandingClient();
        auto recorder = std::make_shared<AnimatorController>(AnimatorController::FromJson(
            nlohmann::json::parse(R"({"clips": {"idle": {"length": 1, "loop": true}},
                                      "defaultState": "Idle",
                                      "states": {"Idle": {"clip": "idle"}}})"),
            "recorder.animator.json"));
        AnimatorOf(client).SetController(Asset<AnimatorController>::Of(recorder));
        f.logSink->Clear();
        Task<> leave = c.Leave(client);
        EXPECT_TRUE(leave.IsDone()) << c.flag;
        EXPECT_TRUE(f.logSink->Contains("declares no parameter \"" + std::string(c.flag) + "\""))
            << c.flag << " was never set";
        EXPECT_FALSE(AnimatorOf(client).GetBool(c.flag)) << c.flag;
        scene->Destroy(client.gameObject());
        Frames(1);
    }
}

TEST_F(Client, WalksTheWayOutWithItsFlagUpUntilTheLastPointIsReached) {
    // The path has a corner: a walk that stopped at the first point would end at z = 0, not 4.
    fixture::SetRefList(*data, "MoveOutPoints",
                        {&Anchor("Out1", {3, 0, 0}), &Anchor("Out2", {3, 0, 4})});
    for (const WayOut& c : kWaysOut) {
        ClientBehaviour& client = StandingClient();
        Task<> leave = c.Leave(client);
        Frames(5);
        EXPECT_TRUE(AnimatorOf(client).GetBool(c.flag)) << c.flag;
        ASSERT_TRUE(RunUntil([&] { return leave.IsDone(); })) << c.flag;
        EXPECT_FALSE(AnimatorOf(client).GetBool(c.flag)) << c.flag;
        EXPECT_EQ(math::Round(client.transform().position().x), 3);
        EXPECT_EQ(math::Round(client.transform().position().z), 4);
        scene->Destroy(client.gameObject());
        Frames(1);
    }
}

TEST_F(Client, TheFakeChanceDecidesEveryDrawAndTheCardShowsTheChosenMaterial) {
    const struct {
        float chance;
        bool genuine;
    } cases[] = {{1, false}, {0, true}};
    for (const auto& c : cases) {
        std::set<void*> fakesSeen;
        // A chance of 1 or 0 leaves nothing to luck, so one wrong draw in 30 seeds fails the test.
        // Fixed seeds keep a failure repeatable.
        for (std::uint64_t seed = 1; seed <= 30; ++seed) {
            f.engine.random().Seed(seed);
            ClientBehaviour& client = StandingClient(c.chance);
            client.ShowID();
            ASSERT_TRUE(client.ShowedID);
            ASSERT_NE(client.ID.Get(), nullptr);
            EXPECT_EQ(client.IsIDCorrect, c.genuine) << "chance " << c.chance << ", seed " << seed;

            GameObject& card = client.ID->gameObject();
            const Asset<Material>& shown = card.GetComponentInChildren<MeshRenderer>()->material;
            GameObject* idTemplate = nullptr;
            for (GameObject* t : lastIDTemplates)
                if (t->name() == "ID" + client.ID->ClientName())
                    idTemplate = t;
            ASSERT_NE(idTemplate, nullptr) << client.ID->ClientName();
            EXPECT_EQ(idTemplate->GetComponentInChildren<MeshRenderer>(true)->material.data,
                      shown.data)
                << "the template keeps the drawn material";
            // The lesson is the one of the look shown, for the panels after a mistake.
            if (c.genuine) {
                EXPECT_EQ(shown.data, genuine.data);
                EXPECT_EQ(client.ShownIDLesson().data, genuineLesson.data);
                EXPECT_EQ(client.ShownIDFlaw(), "");
            } else {
                EXPECT_TRUE(shown.data == fakes[0].data || shown.data == fakes[1].data);
                // The address serves as the identity of a fake, to count the different ones across
                // the seeds; the set outlives the loop over them.
                fakesSeen.insert(shown.data.get());
                const std::size_t i = shown.data == fakes[0].data ? 0 : 1;
                EXPECT_EQ(client.ShownIDLesson().data, fakeLessons[i].data) << "seed " << seed;
                EXPECT_EQ(client.ShownIDFlaw(), fakeFlaws[i]) << "seed " << seed;
            }
            EXPECT_EQ(card.parent(), nullptr);
            EXPECT_EQ(card.transform().position(), Vec3(0.5f, 1, -0.5f));
            EXPECT_EQ(math::Round(math::Heading(card.transform().rotation())), 30);
            // The card stands at the root, not under the client, so it is destroyed by a call of
            // its own.
            scene->Destroy(card);
            scene->Destroy(client.gameObject());
            Frames(1);
        }
        if (!c.genuine) {
            EXPECT_EQ(fakesSeen.size(), 2u) << "both fakes are drawn";
        }
    }
}

TEST_F(Client, DestroyingAWalkingClientEndsItsWalkSilently) {
    GameObject& far = Anchor("Far", {0, 0, 8});
    const struct {
        const char* what;
        bool walkIn;
    } cases[] = {{"walk in", true}, {"run out", false}};
    for (const auto& c : cases) {
        // Walking in, the client starts at z = -8 and has 16 units to go. For the run out the way
        // in is just the counter, and the client is put at z = 0 by hand, which leaves it 8 units
        // to run.
        fixture::SetRefList(*data, "MoveInPoints", {c.walkIn ? &far : counter});
        fixture::SetRefList(*data, "MoveOutPoints", {&far});
        ClientBehaviour& client = SpawnClient(0.5f, {0, 0, -8});
        if (!c.walkIn) {
            client.transform().SetPosition({0, 0, 0});
            Frames(2);
            client.RunOutAsync().Forget();
        }
        Frames(30);
        // These two checks make sure the client is under way: it has left its start and is still
        // more than one unit short of z = 8. Otherwise the destruction would test a walk that had
        // not begun or was nearly over.
        ASSERT_GT(client.transform().position().z, c.walkIn ? -8.0f : 0.0f) << c.what;
        ASSERT_LT(client.transform().position().z, 7.0f) << c.what;
        // Cleared here so that the lines checked below come from the destruction and the frames
        // after it.
        f.logSink->Clear();
        scene->Destroy(client.gameObject());
        Frames(30);
        EXPECT_TRUE(f.logSink->Lines().empty())
            << c.what << ": " << ::testing::PrintToString(f.logSink->Lines());
    }
}

TEST(IDCardNumber, EveryHashOfThePatternBecomesADigitAndTheRestStays) {
    Random random(7);
    // The empty pattern gives an empty number, "No #" changes in its last character alone, and the
    // digits in "AB-12" stay as they are.
    const struct { std::string pattern; } cases[] = {{""}, {"####-####"}, {"No #"}, {"AB-12"}};
    for (const auto& c : cases) {
        const std::string number = IDCard::DrawNumber(c.pattern, random);
        ASSERT_EQ(number.size(), c.pattern.size()) << c.pattern;
        for (std::size_t i = 0; i < number.size(); ++i) {
            if (c.pattern[i] == '#') {
                EXPECT_TRUE(number[i] >= '0' && number[i] <= '9') << c.pattern << ": " << number;
            } else {
                EXPECT_EQ(number[i], c.pattern[i]) << c.pattern << ": " << number;
            }
        }
    }
}

TEST_F(Client, EachShownCardDrawsItsOwnNumberAndPrintsIt) {
    std::set<std::string> numbers;
    for (int visit = 0; visit < 6; ++visit) {
        ClientBehaviour& client = StandingClient(0);
        for (GameObject* t : lastIDTemplates) {
            IDCard& card = *t->GetComponent<IDCard>();
            fixture::SetField<std::string>(card, "numberPattern", "####-####");
            fixture::SetField<std::string>(card, "numberLabelPrefix", "No ");
            t->AddComponent<TextMesh>();
            // The label points at the template's own object. The shown card must print on its own
            // TextMesh, so in the copy this reference has to lead to the copy.
            fixture::SetRef(card, "numberLabel", t);
        }
        client.ShowID();
        const IDCard& shown = *client.ID;
        // Four digits, a dash and four digits make 9 characters, with the dash at index 4.
        ASSERT_EQ(shown.ID().size(), 9u) << shown.ID();
        EXPECT_EQ(shown.ID()[4], '-');
        EXPECT_EQ(shown.gameObject().GetComponent<TextMesh>()->text, "No " + shown.ID());
        numbers.insert(shown.ID());
        scene->Destroy(shown.gameObject());
        scene->Destroy(client.gameObject());
        Frames(1);
    }
    // Some equal numbers among the six are allowed; six equal ones are not.
    EXPECT_GT(numbers.size(), 1u) << "the number is drawn per card, not fixed by its template";
}

}  // namespace
}  // namespace teller::idchecktest
