/*
 * Drives a DoorOpener by calling its trigger handlers directly and checks where the two leaves
 * come to rest. The fixture builds the door in a new world for each test, visitors are made as a
 * test needs them, and time passes only through Frames. One test runs a table of entries and exits
 * and compares end positions; the other samples a leaf in mid slide to show that a visitor without
 * a ClientBehaviour does not disturb it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "idcheck/DoorOpener.h"
#include "idcheck/IDCheckWorld.h"

namespace teller::idchecktest {
namespace {

// The leaves hang under a turned frame, so that a slide along the world's x would show in their
// local z. Closed at local x -1 and 1, open at -2 and 2, half a second a slide.
class Door : public ::testing::Test, public IDCheckWorld {
protected:
    Door() {
        GameObject& frame = Anchor("DoorFrame", {10, 0, 5}, 90);
        left = &scene->CreateObject("LeftDoor", &frame);
        left->transform().SetLocalPosition({-1, 1, 0.5f});
        right = &scene->CreateObject("RightDoor", &frame);
        right->transform().SetLocalPosition({1, 1, 0.5f});

        GameObject& zone = scene->CreateObject("DoorZone", &frame);
        zone.AddComponent<BoxCollider>().isTrigger = true;
        door = &zone.AddComponent<DoorOpener>();
        fixture::SetRef(*door, "leftDoor", left);
        fixture::SetRef(*door, "rightDoor", right);
        fixture::SetField<float>(*door, "leftDoorOpenPositionX", -2);
        fixture::SetField<float>(*door, "leftDoorClosedPositionX", -1);
        fixture::SetField<float>(*door, "rightDoorOpenPositionX", 2);
        fixture::SetField<float>(*door, "rightDoorClosedPositionX", 1);
        // At 60 frames a second a slide of 0.5 s takes 30 frames, and the frame counts in the
        // tests rest on that number.
        fixture::SetField<float>(*door, "doorSpeed", 0.5f);
    }

    // A visitor's collider; a client carries a ClientBehaviour (never started here).
    Collider& Visitor(const std::string& name, bool isClient) {
        // The collider reference is taken before the move and stays good, since moving the pointer
        // does not move the object; it dies when the test destroys the visitor.
        auto root = std::make_unique<GameObject>(name);
        Collider& collider = root->AddComponent<BoxCollider>();
        if (isClient)
            root->AddComponent<ClientBehaviour>();
        scene->Insert(std::move(root));
        return collider;
    }

    GameObject* left = nullptr;
    GameObject* right = nullptr;
    DoorOpener* door = nullptr;
};

struct Step {
    const char* who;  // "cop", "anna" or "boris"
    bool enters;
};

TEST_F(Door, OnlyClientsMoveTheLeavesAndOnlyAlongTheirLocalX) {
    const struct {
        const char* what;
        std::vector<Step> steps;
        bool open;
    } cases[] = {
        {"a cop walks in", {{"cop", true}}, false},
        {"a cop walks through", {{"cop", true}, {"cop", false}}, false},
        {"a client walks in", {{"anna", true}}, true},
        {"a client walks through", {{"anna", true}, {"anna", false}}, false},
        {"a cop leaves while a client is inside",
         {{"anna", true}, {"cop", true}, {"cop", false}},
         true},
        {"a client leaves while another is inside",
         {{"anna", true}, {"boris", true}, {"anna", false}},
         false},
        {"a client comes in after another left",
         {{"anna", true}, {"anna", false}, {"boris", true}},
         true},
    };
    // All rows share one door, so the leaves are put back by hand: a row that ended open would
    // otherwise hand its open leaves to the next.
    for (const auto& c : cases) {
        left->transform().SetLocalPosition({-1, 1, 0.5f});
        right->transform().SetLocalPosition({1, 1, 0.5f});
        Collider& cop = Visitor("Cop", false);
        Collider& anna = Visitor("Anna", true);
        Collider& boris = Visitor("Boris", true);
        for (const Step& s : c.steps) {
            Collider& who = std::string(s.who) == "cop"    ? cop
                            : std::string(s.who) == "anna" ? anna
                                                           : boris;
            if (s.enters)
                door->OnTriggerEnter(who);
            else
                door->OnTriggerExit(who);
            Frames(10);  // the next step comes while the leaves still slide
        }
        // With the 10 frames after the last step this makes 50, more than the 30 a full slide
        // takes.
        Frames(40);
        EXPECT_EQ(left->transform().localPosition(), Vec3(c.open ? -2 : -1, 1, 0.5f)) << c.what;
        EXPECT_EQ(right->transform().localPosition(), Vec3(c.open ? 2 : 1, 1, 0.5f)) << c.what;
        for (Collider* v : {&cop, &anna, &boris})
            scene->Destroy(v->gameObject());
        Frames(1);
    }
}

TEST_F(Door, ACopsWalkLeavesAnOpeningDoorToFinish) {
    Collider& anna = Visitor("Anna", true);
    Collider& cop = Visitor("Cop", false);
    door->OnTriggerEnter(anna);
    Frames(10);
    // After 10 of 30 frames the leaf must be strictly between its ends, or the cop would not
    // arrive during the slide and the test would prove nothing.
    const float midway = left->transform().localPosition().x;
    ASSERT_LT(midway, -1);
    ASSERT_GT(midway, -2);
    door->OnTriggerEnter(cop);
    door->OnTriggerExit(cop);
    Frames(1);
    // Opening lowers x towards -2: a halted leaf would still be at midway and a closing one above
    // it.
    EXPECT_LT(left->transform().localPosition().x, midway) << "the slide goes on";
    Frames(40);
    EXPECT_EQ(left->transform().localPosition().x, -2);
}

}  // namespace
}  // namespace teller::idchecktest
