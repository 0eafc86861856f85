#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/GameFixture.h"
#include "core/SceneFields.h"
#include "core/ScreenFader.h"
#include "core/StageSwitcher.h"
#include "idcheck/IDCard.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/di/Container.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/TweenSystem.h"

namespace teller {
namespace {

// What the stages were asked to do, in order.
std::vector<std::string>& Journal() {
    static std::vector<std::string> journal;
    return journal;
}
void Note(std::string line) {
    Journal().push_back(std::move(line));
}

// The game scene's fader, so the stages can note whether the view was covered when called.
ScreenFader*& Fader() {
    static ScreenFader* fader = nullptr;
    return fader;
}
// Neither flag is up during a fade, nor before the first one, so " fading" stands for both.
std::string Seen() {
    if (Fader()->isFullyFadedIn)
        return " covered";
    if (Fader()->isFullyFadedOut)
        return " revealed";
    return " fading";
}

// Waits some frames, then raises the flag, so the restart has to wait for it.
Task<> CleanAfter(Component& stage, int frames, bool* flag, std::string name) {
    for (int i = 0; i < frames; ++i)
        co_await NextFrame(stage.engine().scheduler());
    *flag = true;
    // Written in the same step as the flag is raised, so the line shows the view before the
    // switcher can react to it.
    Note(name + ".Cleaned" + Seen());
}

// Also inherits Component, so the tests can tell cards apart by the name of their object. The
// flights end at once, which keeps them from delaying the chain.
class TestCard : public Component, public CreditCardContract {
public:
    TELLER_COMPONENT(TestCard)
    void TurnOffChipLine() override { Note(gameObject().name() + ".TurnOffChipLine"); }
    Task<> FlyToCameraSpotAsync() override { co_return; }
    Task<> FlyToATMAsync() override { co_return; }
    GameObject* LettersStartAnchor() const override { return nullptr; }
    GameObject* LettersEndAnchor() const override { return nullptr; }
};
TELLER_REGISTER_COMPONENT(TestCard);

class TestClient : public Component, public ClientContract {
public:
    TELLER_COMPONENT(TestClient)
    IDCard* ShownID() const override { return id; }
    // Stays null unless the fixture assigns one. Only the first client gets an ID card, and that
    // difference shows whose card reached the typing stage.
    IDCard* id = nullptr;
};
TELLER_REGISTER_COMPONENT(TestClient);

class TestCheckStage : public Component, public IDCheckStageContract {
public:
    TELLER_COMPONENT(TestCheckStage)
    Task<> StartStageAsync() override {
        Note("check.Start" + Seen());
        co_return;
    }
    void CleanStage() override {
        Note("check.Clean" + Seen());
        // Lowered before the delayed task starts, so a flag still up from earlier cannot pass for
        // a finished cleaning.
        StageCleaned = false;
        CleanAfter(*this, 6, &StageCleaned, "check").Forget();
    }
};
TELLER_REGISTER_COMPONENT(TestCheckStage);

class TestGrindingStage : public Component, public GrindingStageContract {
public:
    TELLER_COMPONENT(TestGrindingStage)
    Task<CreditCardContract*> StartGrindingStageAsync() override {
        Note("grinding.Start");
        // The returned card is null on purpose to the chain's test: the card reaches the switcher
        // through GrindingStageFinishedEvent.
        co_return nullptr;
    }
};
TELLER_REGISTER_COMPONENT(TestGrindingStage);

std::string NameOf(CreditCardContract& card) {
    // The contract has no name of its own, so this casts sideways to the Component base of the
    // same object. The reference form throws std::bad_cast if a card is not a component, instead
    // of giving null.
    return dynamic_cast<Component&>(card).gameObject().name();
}

class TestChipStage : public Component, public ChipStageContract {
public:
    TELLER_COMPONENT(TestChipStage)
    Task<> StartStageAsync(CreditCardContract& card) override {
        Note("chip.Start " + NameOf(card));
        co_return;
    }
};
TELLER_REGISTER_COMPONENT(TestChipStage);

class TestPaintStage : public Component, public PaintStageContract {
public:
    TELLER_COMPONENT(TestPaintStage)
    Task<> StartStageAsync(CreditCardContract& card) override {
        Note("paint.Start " + NameOf(card));
        co_return;
    }
};
TELLER_REGISTER_COMPONENT(TestPaintStage);

class TestTypingStage : public Component, public TypingStageContract {
public:
    TELLER_COMPONENT(TestTypingStage)
    Task<> StartTypingStageAsync(CreditCardContract& card, Texture* texture, IDCard* id) override {
        // Both pointers may be null, and the line spells this out, so a lost texture or ID card
        // shows up in the journal.
        Note("typing.Start " + NameOf(card) + (texture ? " texture " : " no texture ") +
             (id ? id->gameObject().name() : "no id"));
        co_return;
    }
    void CleanStage() override {
        Note("typing.Clean" + Seen());
        StageCleaned = false;
        // Three frames against the six of the ID check, so the two flags go up at different times
        // and a restart that waited for only one of them would be noticed.
        CleanAfter(*this, 3, &StageCleaned, "typing").Forget();
    }
};
TELLER_REGISTER_COMPONENT(TestTypingStage);

class TestRewardStage : public Component, public RewardStageContract {
public:
    TELLER_COMPONENT(TestRewardStage)
    Task<> StartRewardStageAsync(CreditCardContract& card, ClientContract& client) override {
        Note("reward.Start " + NameOf(card) + " " +
             dynamic_cast<Component&>(client).gameObject().name());
        co_return;
    }
    // Reports its end through the returned task rather than a flag. The two frames keep its start
    // and its end apart in the journal.
    Task<> ClearStage() override {
        Note("reward.Clear" + Seen());
        co_await NextFrame(engine().scheduler());
        co_await NextFrame(engine().scheduler());
        Note("reward.Cleared");
    }
};
TELLER_REGISTER_COMPONENT(TestRewardStage);

class TestTutorial : public Component, public ChipTutorialContract {
public:
    TELLER_COMPONENT(TestTutorial)
    void FinishTutorialWithoutSaving() override {
        Note("tutorial.FinishWithoutSaving");
        // Lowers the started mark, as a closed hint is no longer running.
        tutorialStarted = false;
    }
};
TELLER_REGISTER_COMPONENT(TestTutorial);

class TestWalletDisplay : public Component, public WalletDisplayContract {
public:
    TELLER_COMPONENT(TestWalletDisplay)
    Task<> Emerge() override {
        Note("wallet.Emerge");
        co_return;
    }
    Task<> Dissappear() override {
        Note("wallet.Dissappear");
        co_return;
    }
};
TELLER_REGISTER_COMPONENT(TestWalletDisplay);

// The stage chain among test stages, wired by a real container from the scene.
class StageChain : public ::testing::Test {
protected:
    // Builds the scene, then binds the contracts, injects the switcher and only then wakes the
    // scene. The switcher thus has its stages before it is started.
    StageChain() {
        Journal().clear();
        f.engine.EmplaceSystem<TweenSystem>(f.engine);
        Scene& scene = *f.engine.activeScene();
        auto place = [&scene](const char* name) -> GameObject& {
            return scene.Insert(std::make_unique<GameObject>(name));
        };
        check = &place("Check").AddComponent<TestCheckStage>();
        grinding = &place("Grinding").AddComponent<TestGrindingStage>();
        chip = &place("Chip").AddComponent<TestChipStage>();
        paint = &place("Paint").AddComponent<TestPaintStage>();
        typing = &place("Typing").AddComponent<TestTypingStage>();
        reward = &place("Reward").AddComponent<TestRewardStage>();
        tutorial = &place("Tutorial").AddComponent<TestTutorial>();
        place("Wallet").AddComponent<TestWalletDisplay>();
        GameObject& faderObject = place("Fader");
        faderObject.AddComponent<Image>().color.a = 0;
        fader = &faderObject.AddComponent<ScreenFader>();
        fixture::SetRef(*fader, "imageToFade", &faderObject);
        // 0.1 s is 6 frames, short enough to keep the restart test brief and long enough to look
        // into the middle of a fade.
        fixture::SetField(*fader, "fadeDuration", 0.1f);
        faderObject.SetActive(false);
        Fader() = fader;
        switcher = &place("StageSwitcher").AddComponent<StageSwitcher>();

        GameObject& clientObject = place("Client");
        client = &clientObject.AddComponent<TestClient>();
        clientId = &place("ClientID").AddComponent<IDCard>();
        // otherClient is left without an ID card.
        client->id = clientId;
        otherClient = &place("OtherClient").AddComponent<TestClient>();
        cardA = &place("CardA").AddComponent<TestCard>();
        cardB = &place("CardB").AddComponent<TestCard>();
        // Characters and cards come and go; keep them off so only the stages run.
        for (Component* c : std::vector<Component*>{client, clientId, otherClient, cardA, cardB})
            c->gameObject().SetActive(false);

        // Stages are bound by contract, so the switcher receives the test components without
        // knowing their types. Clients and cards are not bound; they reach it as event arguments.
        container.BindFromScene<IDCheckStageContract>();
        container.BindFromScene<GrindingStageContract>();
        container.BindFromScene<ChipStageContract>();
        container.BindFromScene<PaintStageContract>();
        container.BindFromScene<TypingStageContract>();
        container.BindFromScene<RewardStageContract>();
        container.BindFromScene<ChipTutorialContract>();
        container.BindFromScene<WalletDisplayContract>();
        container.BindFromScene<ScreenFader>();
        container.Inject(*switcher);
        scene.AwakenAll();
    }

    // One level up to the reward, as the stages would raise their events.
    void PlayLevel(TestClient& who, TestCard& card) {
        check->MoveToGrindingStageEvent.Raise(who);
        grinding->GrindingStageFinishedEvent.Raise(card);
        chip->FinishChipStageEvent.Raise();
        paint->FinishPaintStageEvent.Raise(card, &texture);
        typing->FinishTypingStageEvent.Raise(card);
    }

    // The container and the texture come after f because the container takes its scene from f's
    // engine.
    fixture::GameFixture f;
    di::Container container{nullptr, f.engine.activeScene()};
    Texture texture{1, 1};
    TestCheckStage* check = nullptr;
    TestGrindingStage* grinding = nullptr;
    TestChipStage* chip = nullptr;
    TestPaintStage* paint = nullptr;
    TestTypingStage* typing = nullptr;
    TestRewardStage* reward = nullptr;
    TestTutorial* tutorial = nullptr;
    ScreenFader* fader = nullptr;
    StageSwitcher* switcher = nullptr;
    TestClient* client = nullptr;
    TestClient* otherClient = nullptr;
    IDCard* clientId = nullptr;
    TestCard* cardA = nullptr;
    TestCard* cardB = nullptr;
};

TEST_F(StageChain, EachStageEndStartsTheNextWithTheClientAndTheCard) {
    PlayLevel(*client, *cardA);
    // The wallet leaves before grinding and returns after the reward has started. The chip line
    // goes off before painting begins, and the ID card handed to typing is the one the client
    // shows.
    const std::vector<std::string> expected = {
        "wallet.Dissappear",         "grinding.Start",    "chip.Start CardA",
        "CardA.TurnOffChipLine",     "paint.Start CardA", "typing.Start CardA texture ClientID",
        "reward.Start CardA Client", "wallet.Emerge",
    };
    EXPECT_EQ(Journal(), expected);
    EXPECT_EQ(switcher->activeClient.Get(), client);
    EXPECT_EQ(switcher->creditCard.Get(), cardA);
}

TEST_F(StageChain, TheNextLevelOverwritesTheClientAndTheCard) {
    PlayLevel(*client, *cardA);
    Journal().clear();
    PlayLevel(*otherClient, *cardB);
    EXPECT_EQ(Journal().at(5), "typing.Start CardB texture no id")
        << "the ID card comes from the client of this level";
    EXPECT_EQ(Journal().at(6), "reward.Start CardB OtherClient");
}

TEST_F(StageChain, DisablingStopsItAndReenablingLeavesOneHandlerPerEvent) {
    switcher->SetEnabled(false);
    PlayLevel(*client, *cardA);
    EXPECT_TRUE(Journal().empty()) << "a disabled chain starts nothing";

    // Switching on twice with one switch-off between would leave two handlers if disabling did not
    // unsubscribe.
    switcher->SetEnabled(true);
    switcher->SetEnabled(false);
    switcher->SetEnabled(true);
    EXPECT_EQ(check->MoveToGrindingStageEvent.HandlerCount(), 1u);
    EXPECT_EQ(grinding->GrindingStageFinishedEvent.HandlerCount(), 1u);
    EXPECT_EQ(chip->FinishChipStageEvent.HandlerCount(), 1u);
    EXPECT_EQ(paint->FinishPaintStageEvent.HandlerCount(), 1u);
    EXPECT_EQ(typing->FinishTypingStageEvent.HandlerCount(), 1u);
    PlayLevel(*client, *cardA);
    // The disabled run wrote nothing, so these eight lines all come from the second level; a
    // doubled handler would add more.
    EXPECT_EQ(Journal().size(), 8u) << "each stage end starts the next stage once";
}

TEST_F(StageChain, PaintStartClosesARunningChipHintWithoutSavingIt) {
    const struct {
        bool started;
        std::vector<std::string> expected;
    } cases[] = {
        {true, {"CardA.TurnOffChipLine", "tutorial.FinishWithoutSaving", "paint.Start CardA"}},
        {false, {"CardA.TurnOffChipLine", "paint.Start CardA"}},
    };
    for (const auto& c : cases) {
        // Gives the switcher its card, since the chip event brings none. The journal is cleared
        // afterwards, so the chip start does not appear in the comparison.
        grinding->GrindingStageFinishedEvent.Raise(*cardA);
        tutorial->tutorialStarted = c.started;
        Journal().clear();
        // The hint is closed after the chip line goes off and before painting starts. If none was
        // started, it must not be finished at all.
        chip->FinishChipStageEvent.Raise();
        EXPECT_EQ(Journal(), c.expected) << "hint started: " << c.started;
    }
}

TEST_F(StageChain, RestartCoversCleansWaitsRevealsThenStartsTheNextVisit) {
    PlayLevel(*client, *cardA);
    Journal().clear();
    // The task is not awaited; it advances only as the frames below run.
    switcher->RestartGameAsync().Forget();
    f.Frames(4);  // the fade takes 6
    EXPECT_TRUE(Journal().empty()) << "nothing is cleaned while the view is being covered";
    // 120 frames in all, far more than two fades of 6 frames and the longest cleaning of 6, so a
    // stray second start would have had time to appear.
    f.Frames(116);
    // Typing reports cleaned after 3 frames, the ID check after 6, the reward after 2: the view
    // stays covered until both flags are up, and the next visit waits for the full reveal.
    const std::vector<std::string> expected = {
        "typing.Clean covered",   "check.Clean covered",   "reward.Clear covered", "reward.Cleared",
        "typing.Cleaned covered", "check.Cleaned covered", "check.Start revealed",
    };
    EXPECT_EQ(Journal(), expected);
    EXPECT_FALSE(fader->gameObject().activeSelf()) << "a revealed fader draws nothing";
    EXPECT_EQ(switcher->activeClient.Get(), client) << "a restart does not clear the level";
}

}  // namespace
}  // namespace teller
