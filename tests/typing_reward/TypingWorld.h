/*
 * Builds the scene in TypingWorld's constructor and leaves it waiting until Start injects and
 * awakens it, so a test can change fields or add components in between. The scene owns the
 * objects; the world keeps plain pointers to them, which hold until the destructor opens another
 * scene. After Start, StartTyping spawns an ID, hands it to the typing stage with a FlatCard and
 * steps frames until the letter keyboard is enabled. From there a test types symbols made by
 * Symbol and reads the outcome from the pointers, Points or the container.
 */
#pragma once
// A small game scene for the typing and reward stages: the typer with its digit anchors, the two
// keyboards with an enter key each, the PIN panel, the reward panel, the wallet display with a
// note template, the points, the camera views, and a card whose flights end at once. Symbol
// templates are boxes of known width made in code. The client is a real one, spawned at the
// counter.

#include <memory>
#include <string>
#include <vector>

#include "core/CameraMover.h"
#include "core/LevelCounter.h"
#include "core/PointCounter.h"
#include "core/StageSwitcher.h"
#include "core/Wallet.h"
#include "idcheck/IDCheckWorld.h"
#include "platform/render/Primitives.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "typing_reward/EmergingSymbol.h"
#include "typing_reward/KeyboardPanels.h"
#include "typing_reward/MoneyBehaviour.h"
#include "typing_reward/PinCheck.h"
#include "typing_reward/PinStageUI.h"
#include "typing_reward/RewardPanels.h"
#include "typing_reward/RewardStage.h"
#include "typing_reward/TextTyper.h"
#include "typing_reward/TypingStage.h"
#include "typing_reward/WalletDisplayerUI.h"

namespace teller::typingtest {

// A card whose flights take one frame, with its two letter anchors.
class FlatCard : public Component, public CreditCardContract {
public:
    TELLER_COMPONENT(FlatCard)
    void TurnOffChipLine() override {}
    // The count goes up before the wait, so it tells of flights begun, not flights ended.
    // DestroyToken ties the wait to the card's own life.
    Task<> FlyToCameraSpotAsync() override {
        ++flightsToCamera;
        co_await NextFrame(engine().scheduler(), DestroyToken());
    }
    Task<> FlyToATMAsync() override {
        ++flightsToATM;
        co_await NextFrame(engine().scheduler(), DestroyToken());
    }
    GameObject* LettersStartAnchor() const override { return start; }
    GameObject* LettersEndAnchor() const override { return end; }

    // Both are null until TypingWorld::Card fills them with children of the card.
    GameObject* start = nullptr;
    GameObject* end = nullptr;
    int flightsToCamera = 0;
    int flightsToATM = 0;
};

// The container, the scene, the game fixture f and the frame stepping come from IDCheckWorld. Test
// classes inherit this one beside ::testing::Test, so they use its members as their own.
class TypingWorld : public idchecktest::IDCheckWorld {
public:
    // In seconds: about 6 frames at 60 frames a second, so tests that wait for a panel stay short.
    static constexpr float kPanelTime = 0.1f;

    TypingWorld() {
        // The digit row is 0.2 long, as wide as ten symbols of the default 0.02, and lies far
        // along x from the letter row, which starts at 0.
        numStart = &Anchor("NumStart", {10, 1, 0});
        numEnd = &Anchor("NumEnd", {10.2f, 1, 0});

        points = &Add<PointCounter>("PointCounter");
        // Zero keeps these two out of the total, so that Points() shows the name's score by
        // itself.
        for (const char* field : {"g_pointsIfLessThan25", "p_pointsIfMoreThan20"})
            fixture::SetField<int>(*points, field, 0);
        // The four values differ, so the total tells which grade was given. Against the limits 3
        // and 5 below, 1 falls under both, while 7 and 9 are over both.
        fixture::SetField<int>(*points, "n_pointsIf100", 9);
        fixture::SetField<int>(*points, "n_pointsIf75", 7);
        fixture::SetField<int>(*points, "n_pointsIf50", 5);
        fixture::SetField<int>(*points, "n_pointsIf20", 1);
        fixture::SetField<int>(*points, "minPointsNededForMediumResult", 3);
        fixture::SetField<int>(*points, "minPointsNededForGoodResult", 5);

        typer = &Add<TextTyper>("TextTyper");
        fixture::SetRef(*typer, "numStart", numStart);
        fixture::SetRef(*typer, "numEnd", numEnd);
        stage = &Add<TypingStage>("TypingStage");
        letterKeyboard = &Panel<LetterKeyboardUI>("LetterKeyboard");
        numberKeyboard = &Panel<NumberKeyboardUI>("NumberKeyboard");
        // The key must exist before the keyboard's enterButton can refer to it.
        numberEnter = &Key(numberKeyboard->gameObject(), "Enter");
        fixture::SetRef(*numberKeyboard, "enterButton", &numberEnter->gameObject());
        pinPanel = &Panel<PinStageUI>("PinPanel");
        pinLabel = &Label(pinPanel->gameObject());
        fixture::SetRef(*pinPanel, "pinLabel", &pinLabel->gameObject());

        rewardPanel = &Panel<RewardUI>("RewardPanel");
        rewardLabel = &Label(rewardPanel->gameObject());
        fixture::SetRef(*rewardPanel, "textLabel", &rewardLabel->gameObject());
        wallet = &Panel<WalletDisplayerUI>("WalletDisplay");
        moneyLabel = &Label(wallet->gameObject());
        fixture::SetRef(*wallet, "moneyLabel", &moneyLabel->gameObject());
        fixture::SetRef(*wallet, "origin", &Anchor("MoneyOrigin", {0, 5, 0}));
        fixture::SetRef(*wallet, "targetParent", &Anchor("MoneyTarget", {4, 5, 0}));
        fixture::SetRef(*wallet, "moneyTemplate", &NoteTemplate());
        // The display's own time, which spaces the notes; how long a note flies is set in
        // NoteTemplate. The loop counts below all differ, so the number of notes shows which
        // result was paid.
        fixture::SetField<float>(*wallet, "timeToMove", 1.0f);
        fixture::SetField<int>(*wallet, "loopsIfBad", 3);
        fixture::SetField<int>(*wallet, "loopsIfMedium", 2);
        fixture::SetField<int>(*wallet, "loopsIfGood", 4);

        camera = &Add<CameraMover>("CameraMover");
        fixture::SetRef(*camera, "cam", &Anchor("Cam", {0, 3, 6}));
        // Each view gets its own anchor, named after the field, but all six stand at the same
        // point. The camera's position alone therefore cannot tell which view was chosen.
        for (const char* view :
             {"lookAtTableTransform", "lookAtRoomTransform", "lookAtClientTransform",
              "lookAtATMTransform", "lookCloseAtATMTransform", "lookAtClientAtEndTransform"})
            fixture::SetRef(*camera, view, &Anchor(view, {1, 2, 3}));
        reward = &Add<RewardStage>("RewardStage");
        fixture::SetField<int>(*reward, "rewardIfBad", 10);
        fixture::SetField<int>(*reward, "rewardIfMedium", 50);
        fixture::SetField<int>(*reward, "rewardIfGood", 100);
        // This order fixes the indexes in feedbacks, which tests use to pick a grade.
        for (const char* grade : {"atmFeedbacksGood", "atmFeedbacksOkay", "atmFeedbacksBad"}) {
            // A long punch of its own object, so a test sees which one played and whether it
            // was stopped.
            FeedbackPlayer& player = Add<FeedbackPlayer>(grade);
            player.scalePunches.push_back({});
            player.scalePunches.back().duration = 30;
            fixture::SetRef(*reward, grade, &player.gameObject());
            feedbacks.push_back(&player);
        }

        container->BindInstance<StageSwitcher>(stageSwitcher);
        container->BindInstance<KeyValueStore>(f.store);
        container->BindInstance<AnalyticsService>(f.analytics);
        container->BindInstance<SaveStatus>(f.saveStatus);
        container->BindInstance<Haptics>(f.haptics);
        // playerWallet() later resolves the same Wallet that the display listens to, so a test can
        // spend or count money and see the label follow.
        container->BindNew<Wallet>();
        container->BindNew<LevelCounter>();
        container->BindNew<PinCheck>();
        // The scene bindings name components created above; a type bound here needs its object in
        // the scene.
        container->BindFromScene<PointCounter>();
        container->BindFromScene<TextTyper>();
        container->BindFromScene<TypingStage>();
        container->BindFromScene<LetterKeyboardUI>();
        container->BindFromScene<NumberKeyboardUI>();
        container->BindFromScene<PinStageUI>();
        container->BindFromScene<RewardUI>();
        container->BindFromScene<WalletDisplayerUI>();
        container->BindFromScene<CameraMover>();
        container->BindFromScene<RewardStage>();
    }

    // The scene goes first: its panels let go of the wallet and the stages in the container.
    ~TypingWorld() { f.engine.NewScene("Closed"); }

    // Injects everything and starts the scene, with the wallet display shown.
    void Start() {
        // Injection comes before awakening, so a component that wakes up already has what the
        // container gives it. A component that needs injecting must be in the scene by now; a
        // FlatCard made later does not.
        container->InjectScene();
        scene->AwakenAll();
        wallet->gameObject().SetActive(true);
        Frames(1);
    }

    template <class T>
    T& Add(const std::string& name) {
        return scene->CreateObject(name).AddComponent<T>();
    }

    // A hidden panel that scales its own object.
    template <class T>
    T& Panel(const std::string& name) {
        // Switched off before the panel is added, so it begins hidden. Of the panels made here,
        // Start shows only the wallet display.
        GameObject& o = scene->CreateObject(name);
        o.SetActive(false);
        o.AddComponent<RectTransform>();
        T& panel = o.AddComponent<T>();
        fixture::SetField<float>(panel, "animationDuration", kPanelTime);
        return panel;
    }

    // A child of the given panel, so it is hidden and shown along with it.
    Button& Key(GameObject& parent, const std::string& name) {
        GameObject& o = scene->CreateObject(name, &parent);
        o.AddComponent<RectTransform>();
        return o.AddComponent<Button>();
    }

    Text& Label(GameObject& parent) {
        GameObject& o = scene->CreateObject("Label", &parent);
        o.AddComponent<RectTransform>();
        return o.AddComponent<Text>();
    }

    // A symbol template: a box `width` wide, standing for the character `c`.
    EmergingSymbol& Symbol(char16_t c, SymbolType type, float width = 0.02f) {
        // char(c) keeps one byte, enough for the ASCII characters used in the tests: u'A' gives
        // SymbolA. The letter field below holds the whole char16_t.
        auto root = std::make_unique<GameObject>(std::string("Symbol") + char(c));
        root->AddComponent<MeshFilter>().mesh =
            Asset<Mesh>::Of(std::make_shared<Mesh>(Primitives::Box({width, 0.03f, 0.005f})));
        root->AddComponent<MeshRenderer>();
        EmergingSymbol& symbol = root->AddComponent<EmergingSymbol>();
        symbol.Type = type;
        fixture::SetField<char16_t>(symbol, "letter", c);
        // Each 0.05 s, or 3 frames at 60 frames a second.
        for (const char* time : {"moveTime", "scaleTime", "moveTimeY", "scaleTimeY"})
            fixture::SetField<float>(symbol, time, 0.05f);
        // The scene takes over the object. The reference stays good, because moving the unique_ptr
        // does not move what it points to. Every call adds a new template, even for a repeated
        // letter.
        scene->AddTemplate(std::move(root));
        return symbol;
    }

    GameObject& NoteTemplate() {
        auto root = std::make_unique<GameObject>("Note");
        // The flight of one note, 0.8 s, apart from the display's field of the same name.
        fixture::SetField<float>(root->AddComponent<MoneyBehaviour>(), "timeToMove", 0.8f);
        return scene->AddTemplate(std::move(root));
    }

    // A card between x = 0 and x = `length`.
    FlatCard& Card(float length = 0.1f) {
        GameObject& o = scene->CreateObject("Card");
        FlatCard& card = o.AddComponent<FlatCard>();
        card.start = &scene->CreateObject("LettersStart", &o);
        // Only x differs between the two anchors, so the row runs along x. The default length of
        // 0.1 equals five symbols of the default width.
        card.start->transform().SetPosition({0, 1, 2});
        card.end = &scene->CreateObject("LettersEnd", &o);
        card.end->transform().SetPosition({length, 1, 2});
        return card;
    }

    // Lets the typing stage take the card (and an ID with this name) and show its keyboard.
    IDCard& StartTyping(FlatCard& card, const std::string& name = "ANNA") {
        IDCard& id = factory().CreateObject<IDCard>(Ref<GameObject>(&IDTemplate(name)), {0, 1, 0},
                                                    math::kIdentity);
        // Forget lets the stage's task run on by itself while RunUntil steps the frames it waits
        // for. The stage receives the card by reference, so the card has to stay in the scene
        // meanwhile.
        stage->StartTypingStageAsync(card, nullptr, &id).Forget();
        // The answer is not checked here, so a keyboard that never shows has to be caught by the
        // calling test.
        RunUntil([this] { return letterKeyboard->isUIEnabled; });
        return id;
    }

    void Type(const std::vector<EmergingSymbol*>& symbols) {
        for (EmergingSymbol* s : symbols)
            typer->TypeSymbol(*s);
    }

    // Reads the field by its reflected name. std::get throws if the field is not an int, so a
    // changed type fails loudly.
    int Points() { return *std::get<int*>(fixture::FindField(*points, "result").value); }

    SpawnFactory& factory() { return container->Resolve<SpawnFactory>(); }
    PinCheck& pinCheck() { return container->Resolve<PinCheck>(); }
    Wallet& playerWallet() { return container->Resolve<Wallet>(); }
    LevelCounter& levels() { return container->Resolve<LevelCounter>(); }

    StageSwitcher stageSwitcher;  // kept by the typing stage, never started here
    GameObject* numStart = nullptr;
    GameObject* numEnd = nullptr;
    PointCounter* points = nullptr;
    TextTyper* typer = nullptr;
    TypingStage* stage = nullptr;
    LetterKeyboardUI* letterKeyboard = nullptr;
    NumberKeyboardUI* numberKeyboard = nullptr;
    Button* numberEnter = nullptr;
    PinStageUI* pinPanel = nullptr;
    Text* pinLabel = nullptr;
    RewardUI* rewardPanel = nullptr;
    Text* rewardLabel = nullptr;
    WalletDisplayerUI* wallet = nullptr;
    Text* moneyLabel = nullptr;
    CameraMover* camera = nullptr;
    RewardStage* reward = nullptr;
    std::vector<FeedbackPlayer*> feedbacks;  // good, okay, bad
};

}  // namespace teller::typingtest
