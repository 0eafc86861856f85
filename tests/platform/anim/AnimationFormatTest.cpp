/*
 * Checks how controller JSON is read and what its errors say. A valid controller document is the
 * baseline: one test reads it as it stands, and the next breaks one thing in a fresh copy per case
 * and compares the text of the AnimationDataError that comes back. The last test goes through real
 * files under the temp directory, since there the message must name the clip file rather than the
 * controller that refers to it. The expected strings are part of the contract, so rewording an
 * error means changing the cases here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/anim/AnimationFiles.h"
#include "platform/anim/AnimationJson.h"
#include "platform/anim/AnimatorController.h"

namespace teller {
namespace {

using Json = nlohmann::json;

// The error cases below edit this document by key and index, so its names, the clip length of 1
// and the order of the two conditions matter to them. After a rename here an edit could add a new
// key instead of changing the old one, because operator[] on a mutable Json object inserts what it
// does not find.
Json ValidController() {
    return Json::parse(R"({
      "//": "comments are allowed anywhere",
      "parameters": {"IsWalking": "bool", "Talk": "trigger", "Mood": {"type": "int", "default": 2}},
      "clips": {
        "walk": {"length": 1, "loop": true,
                 "parts": {"Arm": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]}},
                 "events": [{"time": 0.5, "call": "OnStep"}]}
      },
      "defaultState": "Walk",
      "states": {
        "Walk": {"clip": "walk", "transitions": [{"to": "Walk", "when": ["IsWalking", "Mood != 1"]}]}
      }
    })");
}

// Turns the thrown error into text that a case can compare. The fallback text makes a wrongly
// accepted document fail that comparison readably; other exception types pass through and fail the
// test.
std::string ErrorOf(const Json& data) {
    try {
        AnimatorController::FromJson(data, "test.animator.json");
    } catch (const AnimationDataError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(AnimationFormat, ValidControllerReadsPartsParametersAndTransitions) {
    const AnimatorController c =
        AnimatorController::FromJson(ValidController(), "test.animator.json");
    ASSERT_EQ(c.parts.size(), 1u);
    EXPECT_EQ(c.parts[0].path, "Arm");
    EXPECT_EQ(c.parameters[c.FindParameter("Mood")].defaultValue, 2);
    const auto& t = c.states[0].transitions[0];
    ASSERT_EQ(t.conditions.size(), 2u);
    EXPECT_EQ(t.conditions[1].test, TransitionCondition::Test::NotEqual);
    EXPECT_EQ(t.conditions[1].threshold, 1);
}

TEST(AnimationFormat, ErrorsNameTheFileAndTheElement) {
    struct Case {
        const char* element;
        const char* problem;
        std::function<void(Json&)> spoil;
    };
    const auto walk = [](Json& j) -> Json& { return j["clips"]["walk"]; };
    const auto transition = [](Json& j) -> Json& { return j["states"]["Walk"]["transitions"][0]; };
    // Each case gives the element path, a piece of the message and the edit that provokes it. With
    // a clip of length 1, a second key at time 2 lies outside, while one at time 0 equals the
    // first key's time and so breaks the strict order. The length 1e308 is finite and above 0, so
    // just the upper bound can refuse it.
    const Case cases[] = {
        {"clips.walk", "missing \"length\"", [&](Json& j) { walk(j).erase("length"); }},
        {"clips.walk.lenght", "unknown key", [&](Json& j) { walk(j)["lenght"] = 1; }},
        {"clips.walk.length", "above 0", [&](Json& j) { walk(j)["length"] = 0; }},
        {"clips.walk.length", "at most 3600 seconds", [&](Json& j) { walk(j)["length"] = 1e308; }},
        {"clips.walk.loop", "expected true or false, found string",
         [&](Json& j) { walk(j)["loop"] = "yes"; }},
        {"clips.walk.parts.Arm.rotation[1]", "outside the clip",
         [&](Json& j) { walk(j)["parts"]["Arm"]["rotation"][1][0] = 2; }},
        {"clips.walk.parts.Arm.rotation[1]", "must increase",
         [&](Json& j) { walk(j)["parts"]["Arm"]["rotation"][1][0] = 0; }},
        {"clips.walk.parts.Arm.rotation[0]", "[time, x, y, z]",
         [&](Json& j) {
             walk(j)["parts"]["Arm"]["rotation"][0] = Json::array({0, 1});
         }},
        {"clips.walk.events[0].time", "outside the clip",
         [&](Json& j) { walk(j)["events"][0]["time"] = 1.5; }},
        {"clips.walk.events[0]", "missing \"call\"",
         [&](Json& j) { walk(j)["events"][0].erase("call"); }},
        {"parameters.Talk", "not a parameter type",
         [](Json& j) { j["parameters"]["Talk"] = "pulse"; }},
        {"states.Walk.clip", "no clip named \"run\"",
         [](Json& j) { j["states"]["Walk"]["clip"] = "run"; }},
        {"states.Walk.speed", "expected a number, found string",
         [](Json& j) { j["states"]["Walk"]["speed"] = "fast"; }},
        {"states.Walk.transitions[0].to", "no state named \"Wlak\"",
         [&](Json& j) { transition(j)["to"] = "Wlak"; }},
        {"states.Walk.transitions[0].when[0]", "no parameter named \"IsWalkng\"",
         [&](Json& j) { transition(j)["when"][0] = "IsWalkng"; }},
        {"states.Walk.transitions[0].when[0]", "cannot be used as \"!\"",
         [&](Json& j) { transition(j)["when"][0] = "!Talk"; }},
        {"states.Walk.transitions[0].when[0]", "cannot be used as a number",
         [&](Json& j) { transition(j)["when"][0] = "IsWalking > 1"; }},
        {"states.Walk.transitions[0].when[1]", "\"one\" is not a number",
         [&](Json& j) { transition(j)["when"][1] = "Mood == one"; }},
        {"states.Walk.transitions[0]", "needs conditions",
         [&](Json& j) { transition(j).erase("when"); }},
        {"states.Walk.transitions[0].canTransitionToSelf", "unknown key",
         [&](Json& j) { transition(j)["canTransitionToSelf"] = true; }},
        {"defaultState", "no state named \"Idle\"", [](Json& j) { j["defaultState"] = "Idle"; }},
        {"clips.walk", "no clip files can be read here",
         [](Json& j) { j["clips"]["walk"] = "walk.clip.json"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element);
        Json data = ValidController();
        c.spoil(data);
        const std::string message = ErrorOf(data);
        // The colon after the element makes the match exact: an error at clips.walk.length would
        // not pass for one at clips.walk.
        EXPECT_THAT(message,
                    testing::StartsWith(std::string("test.animator.json: ") + c.element + ": "));
        EXPECT_THAT(message, testing::HasSubstr(c.problem));
    }
    // A problem at the top level has no element path, so it follows the file name directly.
    EXPECT_EQ(ErrorOf(Json::parse(R"({"defaultState": "A"})")),
              "test.animator.json: missing \"states\"");
}

TEST(AnimationFormat, ClipFileErrorsNameTheClipFile) {
    const auto root = std::filesystem::temp_directory_path() / "teller-anim-format-test";
    std::filesystem::create_directories(root / "animation");
    {
        // The streams are temporaries that close at the end of their statements, so the contents
        // are written out before a load reads them.
        std::ofstream(root / "animation/bad.clip.json")
            << R"({"length": 1, "events": [{"time": 2, "call": "X"}]})";
        std::ofstream(root / "animation/uses.animator.json")
            << R"({"clips": {"bad": "animation/bad.clip.json"}, "defaultState": "A", "states": {"A": {"clip": "bad"}}})";
        std::ofstream(root / "animation/broken.animator.json") << "{ \"states\": ";
    }
    const auto errorOf = [&](std::string_view path) -> std::string {
        try {
            LoadAnimatorController(root, path);
        } catch (const AnimationDataError& e) {
            return e.what();
        }
        return "(no error)";
    };
    // The event at 2 s lies past the clip's 1 s. Its path starts at events because the clip file
    // is the root of its own document.
    EXPECT_THAT(errorOf("animation/uses.animator.json"),
                testing::StartsWith("animation/bad.clip.json: events[0].time: "));
    // The text breaks off on its first line, hence the 1 after the name.
    EXPECT_THAT(errorOf("animation/broken.animator.json"),
                testing::StartsWith("animation/broken.animator.json:1:"));
    EXPECT_THAT(errorOf("animation/broken.animator.json"), testing::HasSubstr("malformed JSON"));
    EXPECT_EQ(errorOf("animation/none.animator.json"),
              "animation/none.animator.json: cannot open the file");
    std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace teller
