/*
 * Checks that spoiled game data stops the game with a telling message, that data with genuine IDs
 * only still plays, and how arrival on a walking point is rounded. A bad data case copies the
 * assets into the run's folder, changes the parsed JSON through a small function, writes it back
 * and plays. The search helpers share the file-level placed and placedAt: ObjectWith follows
 * placements and notes where it found an object, and ComponentOf reads that note to choose between
 * the object itself and an override, so ObjectWith has to come first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "core/GameRun.h"
#include "idcheck/ClientBehaviour.h"

namespace teller::idchecktest {
namespace {

using nlohmann::json;

// A file that cannot be opened reads as empty input, on which json::parse throws, so a wrong path
// fails the test instead of giving an empty document.
json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return json::parse(in);
}

// The templates that the spoiled files place, read as a search meets them and written back
// after the spoiling, so a case finds its component whichever file holds it.
struct PlacedTemplates {
    std::filesystem::path folder;
    // A std::map keeps its elements in place when others are added, so pointers into one template
    // survive the reading of the next; placedAt and the search depend on that.
    std::map<std::string, json> read;

    // Reads a template on first request only. Several placements of one template share the same
    // document, and a change made through one is seen by all.
    json& Get(const std::string& name) {
        auto it = read.find(name);
        if (it == read.end())
            it = read.emplace(name, ReadJson(folder / (name + ".template.json"))).first;
        return it->second;
    }
    // Saves every template the search has opened, including those it only passed through, which
    // change in layout but not in content.
    void Write() const {
        for (const auto& [name, doc] : read)
            std::ofstream(folder / (name + ".template.json")) << doc.dump(2);
    }
};
// Set only while a case's spoil function runs. While it is null, ObjectWithIn does not follow an
// "instance" and looks just at the object's own components and children.
PlacedTemplates* placed = nullptr;

// Where an object found inside a placed template was placed: the instance and the object's path
// below its root.
struct PlacedAt {
    // Points into the document being searched, not into a template, so it holds only as long as
    // that document's arrays are not resized.
    json* instance;
    // Names joined by "/", and empty for the template's root.
    std::string path;
};
// Keyed by the address of the found object inside a PlacedTemplates document; an object without an
// entry belongs to the searched document itself.
std::map<const json*, PlacedAt> placedAt;

// Tests the object before its children, so the outermost match wins. A placed object is replaced
// by its template's root, and the instance's own entries are not searched. A null `at` means that
// no placement has been entered yet.
json* ObjectWithIn(json& o, const std::string& type, const PlacedAt* at) {
    if (o.contains("instance") && placed) {
        // Nested placements keep the outermost instance: its overrides win.
        const PlacedAt here = at ? *at : PlacedAt{&o, ""};
        return ObjectWithIn(placed->Get(o["instance"]), type, &here);
    }
    if (o.contains("components"))
        for (json& c : o["components"])
            if (c["type"] == type) {
                // Recorded for the match alone, and only inside a template, so that ComponentOf
                // edits plain objects in place.
                if (at)
                    placedAt[&o] = *at;
                return &o;
            }
    if (o.contains("children"))
        for (json& child : o["children"]) {
            // Grows the path by one name a level: below a root with an empty path, child "A" gets
            // "A" and its child "B" gets "A/B". A child without a name goes by the name of the
            // template it places.
            PlacedAt below;
            if (at)
                below = {at->instance, (at->path.empty() ? "" : at->path + "/") +
                                           child.value("name", child.value("instance", ""))};
            if (json* found = ObjectWithIn(child, type, at ? &below : nullptr))
                return found;
        }
    return nullptr;
}

// Finds the first object (depth first, placed templates included) that carries a component of
// the type.
json* ObjectWith(json& objects, const std::string& type) {
    // Objects are tried in document order and the first hit ends the search, so when several carry
    // the type only the first is spoiled.
    for (json& o : objects)
        if (json* found = ObjectWithIn(o, type, nullptr))
            return found;
    return nullptr;
}

// The component of the type on the object. On an object of a placed template it is the
// instance's override of that component, so that a spoiled value wins as a designer's would.
json& ComponentOf(json& object, const std::string& type) {
    if (auto it = placedAt.find(&object); it != placedAt.end()) {
        // Indexing creates a missing "overrides" as null; the loop then runs over nothing and
        // push_back turns the null into an array.
        json& overrides = (*it->second.instance)["overrides"];
        // An override already present for this object and type is reused, so the instance does not
        // end up with two that compete. One without "object" speaks of the root, which matches the
        // empty path.
        for (json& o : overrides)
            if (o.value("object", "") == it->second.path && o["type"] == type) {
                if (!o.contains("fields"))
                    o["fields"] = json::object();
                return o;
            }
        json entry = {{"type", type}, {"fields", json::object()}};
        if (!it->second.path.empty())
            entry["object"] = it->second.path;
        // The reference returned is to the array's last element and holds until another override
        // is appended.
        overrides.push_back(std::move(entry));
        return overrides.back();
    }
    for (json& c : object["components"])
        if (c["type"] == type)
            return c;
    // Reached only when an object outside any placement lacks the type; the exception fails the
    // test, where a silent return would leave the data unspoiled.
    throw std::runtime_error("no " + type);
}

struct BadDataCase {
    const char* what;
    std::string file;  // under the assets folder
    // Gets the parsed document of `file` and changes it in place. Templates that the document
    // places are reached through ObjectWith and saved separately.
    std::function<void(json&)> spoil;
    std::string message;  // a part of the one error line
};

class IDCheckBadData : public ::testing::TestWithParam<BadDataCase> {};

// Exit code 1 alone would not do, since another mistake in the data could cause it too; the
// message ties the refusal to the field that was spoiled.
TEST_P(IDCheckBadData, IsRefusedBeforeTheGameStartsNamingObjectAndField) {
    const BadDataCase& c = GetParam();
    GameRun run;
    const auto assets = run.folder.path() / "assets";
    // Each case spoils its own full copy, so the game's assets stay as they are and no case sees
    // another's damage.
    std::filesystem::copy(GameAssets(), assets, std::filesystem::copy_options::recursive);
    json doc = ReadJson(assets / c.file);
    PlacedTemplates templates{assets / "templates", {}};
    placed = &templates;
    c.spoil(doc);
    // Both globals refer to the local `templates`, which ends with this test, so they are reset
    // before the next case can meet stale addresses.
    placed = nullptr;
    placedAt.clear();
    std::ofstream(assets / c.file) << doc.dump(2);
    // Written after the main document. The cases that spoil a template file do not call
    // ObjectWith, so nothing has been read here that could overwrite their change.
    templates.Write();

    EXPECT_EQ(run.Play("tap StartUI.startButton\n", assets), 1) << c.what;
    EXPECT_NE(run.output.find(c.message), std::string::npos) << c.what << ":\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IDCheckBadData,
    ::testing::Values(
        BadDataCase{
            "a client without ID templates", "templates/ClientAnna.template.json",
            [](json& t) { ComponentOf(t, "ClientBehaviour")["fields"].erase("idTemplates"); },
            "templates/ClientAnna.template.json: ClientAnna: ClientBehaviour.idTemplates: "
            "needs at least one ID card template"},
        BadDataCase{"a fake chance without fake materials", "templates/ClientBoris.template.json",
                    [](json& t) {
                        // Both fields are needed: an empty material list is a fault only with a
                        // chance above 0, as the test with genuine IDs further down shows.
                        json& f = ComponentOf(t, "ClientBehaviour")["fields"];
                        f["chanceOfShowingFakeID"] = 0.25;
                        f["fakeIDMaterials"] = json::array();
                    },
                    "templates/ClientBoris.template.json: ClientBoris: "
                    "ClientBehaviour.fakeIDMaterials: needs at least one material when "
                    "chanceOfShowingFakeID is above 0"},
        BadDataCase{
            "a fake material without its lesson", "templates/ClientChen.template.json",
            [](json& t) { ComponentOf(t, "ClientBehaviour")["fields"]["fakeIDLessons"].erase(0); },
            "templates/ClientChen.template.json: ClientChen: "
            "ClientBehaviour.fakeIDLessons: needs one lesson per fake material"},
        BadDataCase{"no way in to the counter", "scenes/Game.scene.json",
                    [](json& s) {
                        // ObjectWith returns null when nothing matches and the result is used at
                        // once, so the scene or a template it places has to hold a DataHolder. The
                        // same goes for the type that each later scene case looks up.
                        json* holder = ObjectWith(s["objects"], "DataHolder");
                        ComponentOf(*holder, "DataHolder")["fields"]["MoveInPoints"] =
                            json::array();
                    },
                    "DataHolder.MoveInPoints: needs at least one point"},
        // Values the game cannot mean.
        BadDataCase{"a negative reward", "scenes/Game.scene.json",
                    [](json& s) {
                        json* panel = ObjectWith(s["objects"], "CopsGrabCriminalUI");
                        ComponentOf(*panel, "CopsGrabCriminalUI")["fields"]["moneyReward"] = -40;
                    },
                    "CopsGrabCriminalUI.moneyReward: must not be below 0, found -40"},
        BadDataCase{"a chance above 1", "templates/ClientAnna.template.json",
                    [](json& t) {
                        ComponentOf(t, "ClientBehaviour")["fields"]["chanceOfShowingFakeID"] = 5;
                    },
                    "ClientBehaviour.chanceOfShowingFakeID: must be from 0 to 1, found 5"},
        BadDataCase{"a door that never moves", "scenes/Game.scene.json",
                    [](json& s) {
                        json* door = ObjectWith(s["objects"], "DoorOpener");
                        ComponentOf(*door, "DoorOpener")["fields"]["doorSpeed"] = 0;
                    },
                    "DoorOpener.doorSpeed: must be above 0, found 0"},
        BadDataCase{"a shake to nothing", "scenes/Game.scene.json",
                    [](json& s) {
                        json* shaker = ObjectWith(s["objects"], "ScaleShaker");
                        ComponentOf(*shaker, "ScaleShaker")["fields"]["targetScale"] = 0;
                    },
                    "ScaleShaker.targetScale: must be above 0, found 0"},
        BadDataCase{
            "an object scaled to nothing", "scenes/Game.scene.json",
            [](json& s) { ObjectWith(s["objects"], "DoorOpener")->operator[]("scale") = 0; },
            "scale: must be above 0 on every axis"},
        BadDataCase{"an object turned inside out", "scenes/Game.scene.json",
                    [](json& s) {
                        // One axis below 0 is enough for the refusal. The scale belongs to the
                        // object and not to a component, so it is set without ComponentOf; if the
                        // door sits in a placed template, the template's own document changes.
                        ObjectWith(s["objects"], "DoorOpener")->operator[]("scale") = {1, -1, 1};
                    },
                    "scale: must be above 0 on every axis"},
        // References to templates that cannot serve their user.
        BadDataCase{"a client shown as another client's ID", "templates/ClientAnna.template.json",
                    [](json& t) {
                        // The outer braces make an array of one and the inner ones an object with
                        // the key "template", which is why the message speaks of index 0.
                        ComponentOf(t, "ClientBehaviour")["fields"]["idTemplates"] = {
                            {{"template", "ClientBoris"}}};
                    },
                    "templates/ClientAnna.template.json: ClientAnna: "
                    "ClientBehaviour.idTemplates[0]: \"ClientBoris\" has no IDCard"},
        BadDataCase{"a client shown as its own ID", "templates/ClientAnna.template.json",
                    [](json& t) {
                        ComponentOf(t, "ClientBehaviour")["fields"]["idTemplates"] = {
                            {{"template", "ClientAnna"}}};
                    },
                    "ClientBehaviour.idTemplates[0]: \"ClientAnna\" has no IDCard"},
        BadDataCase{"no clients to spawn", "scenes/Game.scene.json",
                    [](json& s) {
                        json* spawner = ObjectWith(s["objects"], "Spawner");
                        ComponentOf(*spawner, "Spawner")["fields"]["clientsArray"] = json::array();
                    },
                    "Spawner.clientsArray: needs at least one client template"},
        BadDataCase{"an ID card spawned as a client", "scenes/Game.scene.json",
                    [](json& s) {
                        json* spawner = ObjectWith(s["objects"], "Spawner");
                        // The reverse of the client used as an ID: the template exists, but lacks
                        // the component that the spawner's entries need.
                        ComponentOf(*spawner, "Spawner")["fields"]["clientsArray"] = {
                            {{"template", "IDAnna"}}};
                    },
                    "Spawner.clientsArray[0]: \"IDAnna\" has no ClientBehaviour"},
        BadDataCase{"a reward that charges", "scenes/Game.scene.json",
                    [](json& s) {
                        json* stage = ObjectWith(s["objects"], "RewardStage");
                        ComponentOf(*stage, "RewardStage")["fields"]["rewardIfMedium"] = -1000;
                    },
                    "RewardStage.rewardIfMedium: must not be below 0, found -1000"},
        BadDataCase{"a burst of fewer than no particles", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "ParticleSystem");
                        ComponentOf(*o, "ParticleSystem")["fields"]["burst"] = -5;
                    },
                    "ParticleSystem.burst: must be from 0 to 100000, found -5"},
        BadDataCase{"text of no size", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "TextMesh");
                        ComponentOf(*o, "TextMesh")["fields"]["characterSize"] = -0.2;
                    },
                    "TextMesh.characterSize: must be above 0, found -0.2"},
        BadDataCase{"text too long to draw", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "TextMesh");
                        ComponentOf(*o, "TextMesh")["fields"]["text"] = std::string(5000, 'x');
                    },
                    "TextMesh.text: must hold at most 4096, found 5000"},
        BadDataCase{"a letter that rises in no time", "templates/LetterA.template.json",
                    [](json& t) { ComponentOf(t, "EmergingSymbol")["fields"]["scaleTimeY"] = 0; },
                    "EmergingSymbol.scaleTimeY: must be above 0, found 0"},
        BadDataCase{"a camera that sees nothing", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "Camera");
                        // 0 is the bound itself and is refused, as this range leaves out both its
                        // ends; the renderScale range in the next case includes them.
                        ComponentOf(*o, "Camera")["fields"]["fieldOfView"] = 0;
                    },
                    "Camera.fieldOfView: must be above 0 and below 180, found 0"},
        BadDataCase{"a 3D view drawn at no size", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "Camera");
                        ComponentOf(*o, "Camera")["fields"]["renderScale"] = 0;
                    },
                    "Camera.renderScale: must be from 0.25 to 1, found 0"},
        BadDataCase{"a shadow map too big to allocate", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "DirectionalLight");
                        // A square map of this side would have 100000 x 100000, or ten thousand
                        // million, texels.
                        ComponentOf(*o, "DirectionalLight")["fields"]["shadowMapSize"] = 100000;
                    },
                    "DirectionalLight.shadowMapSize: must be from 64 to 4096, found 100000"},
        BadDataCase{"a colour brighter than white", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "TextMesh");
                        // Only red is out of range, which shows that a single channel is enough.
                        ComponentOf(*o, "TextMesh")["fields"]["color"] = {2, 0, 0, 1};
                    },
                    "TextMesh.color: each channel must be from 0 to 1"},
        BadDataCase{"a box bigger than the world", "scenes/Game.scene.json",
                    [](json& s) {
                        json* o = ObjectWith(s["objects"], "BoxCollider");
                        // 1e30 still fits a float as a finite number, so only a limit on the size
                        // can catch it, not a test for infinity.
                        ComponentOf(*o, "BoxCollider")["fields"]["size"] = {1e30, 1, 1};
                    },
                    "BoxCollider.size: each axis must be from 0 to 10000"},
        // Data that reads well but cannot be wired: the game stops with the message, exit 1.
        BadDataCase{"an installer listed twice", "scenes/Game.scene.json",
                    [](json& s) { s["installers"].push_back(s["installers"][0]); },
                    "is listed twice"},
        BadDataCase{"a scene service missing", "scenes/Game.scene.json",
                    [](json& s) {
                        json* holder = ObjectWith(s["objects"], "DataHolder");
                        // Removes the object's whole component list, so anything else it carried
                        // goes too.
                        holder->erase("components");
                    },
                    "DataHolder"}));

TEST(IDCheckBadData, NoFakeMaterialsAreNeededWhenEveryIDIsGenuine) {
    GameRun run;
    const auto assets = run.folder.path() / "assets";
    std::filesystem::copy(GameAssets(), assets, std::filesystem::copy_options::recursive);
    // Every client is changed, because the script does not choose which one comes to the counter.
    for (const auto& entry : std::filesystem::directory_iterator(assets / "templates")) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 can match only at the start, so this skips names that do not begin
        // with "Client".
        if (name.rfind("Client", 0) != 0)
            continue;
        const auto file = entry.path();
        json t = ReadJson(file);
        json& f = ComponentOf(t, "ClientBehaviour")["fields"];
        f["chanceOfShowingFakeID"] = 0;
        // The lessons of the fakes go with them.
        f["fakeIDMaterials"] = json::array();
        f["fakeIDLessons"] = json::array();
        f["fakeIDFlaws"] = json::array();
        // Overwrites a file that the folder already holds and adds none, so the walk over the
        // folder is not disturbed.
        std::ofstream(file) << t.dump(2);
    }
    // Playing as far as the ID check shows that the data was accepted, and the expect line that a
    // chance of 0 gave a genuine ID.
    EXPECT_EQ(run.Play("tap StartUI.startButton\nuntil IDCheckUI.isUIEnabled == true\n"
                       "expect IDCheckStage.Client.IsIDCorrect == true\n",
                       assets),
              0)
        << run.output;
}

// Arrival on a walking point: x and z rounded half to even must equal the point's own values.
TEST(ClientArrival, RoundsThePositionHalfToEvenButNeverTheTarget) {
    // Half to even takes 2.5 to 2, 3.5 to 4 and -2.5 to -2. Rounding halves away from zero would
    // give 3 and -3 and fail the rows at 2.5 with targets 2 and 3 and both rows at -2.5; the 3.5
    // row rules out rounding halves down.
    const struct {
        Vec3 position, target;
        bool reached;
    } cases[] = {
        {{2.5f, 0, 0}, {2, 0, 0}, true},
        {{2.5f, 0, 0}, {3, 0, 0}, false},
        {{3.5f, 0, 0}, {4, 0, 0}, true},
        {{2.5f, 0, 0}, {2.5f, 0, 0}, false},   // a target off the grid is never reached
        {{1.9f, 7, -3.4f}, {2, 0, -3}, true},  // the height is not compared
        {{2, 0, -2.5f}, {2, 0, -3}, false},
        {{2, 0, -2.5f}, {2, 0, -2}, true},
    };
    // HasReached is static, so the rows need neither a client nor a world.
    for (const auto& c : cases)
        EXPECT_EQ(ClientBehaviour::HasReached(c.position, c.target), c.reached)
            << c.position.x << "," << c.position.z << " -> " << c.target.x << "," << c.target.z;
}

}  // namespace
}  // namespace teller::idchecktest
