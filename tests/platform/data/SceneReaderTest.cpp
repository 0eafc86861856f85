/*
 * Reads scene, template and asset files through ReadScene and checks the objects that come out,
 * the JSON written back from them, and the error for bad input. Reading yields a PreparedScene
 * that owns its top objects and templates; the round trip moves them into a Scene, writes that,
 * and reads the result with a fresh library. Small helpers build scene texts, so that a case shows
 * little beyond the fault it is about. The last two tests look at what surrounds the reader: a
 * failed load in SceneManager, the CheckScenes result, and the choice and limits of the asset
 * root.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "platform/data/DataTestTypes.h"
#include "platform/data/TempAssets.h"
#include "platform/reflect/DataError.h"
#include "platform/scene/SceneWriter.h"
#include "platform/world/SceneManager.h"
#include "platform/world/SceneReader.h"

namespace teller::datatest {
namespace {

// The first part of the path picks a top object and Transform::Find walks the rest, so Bank/Door
// looks for Door below Bank. Without a slash the top object itself is the answer. Gives null when
// nothing matches; the tests dereference the result, so a path must exist in the scene they read.
GameObject* Find(std::vector<std::unique_ptr<GameObject>>& tops, std::string_view path) {
    const auto slash = path.find('/');
    for (auto& top : tops) {
        // When path has no slash, slash is npos and substr yields the whole path as the name.
        if (top->name() != path.substr(0, slash))
            continue;
        if (slash == std::string_view::npos)
            return top.get();
        // A miss here goes on to the next top object, so two of the same name are both tried.
        if (Transform* t = top->transform().Find(path.substr(slash + 1)))
            return &t->gameObject();
    }
    return nullptr;
}

// Euler angles are worked out from a rotation and come back with rounding error, so vectors that
// may pass through one are compared within 1e-4 per component.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The values the example scene gives to Everything's DataAllKinds.
void ExpectExampleValues(AllKinds& k, GameObject& bank) {
    // bank must come from the same read as k: target and objects are compared with its addresses,
    // and the bank of another read would not match.
    EXPECT_TRUE(k.flag);
    EXPECT_EQ(k.count, -42);
    // 200 needs the upper half of the field's range of 0 to 255, and the next value, 9000000000,
    // is above 2^32 = 4294967296, so a detour through a narrower type would show.
    EXPECT_EQ(k.small, 200);
    EXPECT_EQ(k.big, 9000000000LL);
    EXPECT_FLOAT_EQ(k.ratio, 0.25f);
    // 0.1 has no exact binary form, so a value that passed through a float on the way would differ
    // from the double and fail.
    EXPECT_DOUBLE_EQ(k.precise, 0.1);
    EXPECT_EQ(k.letter, u'é');
    EXPECT_EQ(k.text, "hello");
    EXPECT_EQ(k.v2, Vec2(1, 2));
    EXPECT_EQ(k.v3, Vec3(1, 2, 3));
    EXPECT_EQ(k.v4, Vec4(1, 2, 3, 4));
    ExpectNear(math::ToEuler(k.turn), Vec3(10, 20, 30));
    EXPECT_EQ(k.tint, (Color{0.5f, 0.25f, 1, 1}));
    // Checks that guard an index or a dereference are ASSERT, which ends this helper at once; the
    // calling test carries on after it returns.
    ASSERT_EQ(k.curve.Keys().size(), 2u);
    EXPECT_EQ(k.curve.Keys()[1], (Keyframe{1, 1, 2, 0}));
    EXPECT_EQ(k.mood, Mood::Angry);
    ASSERT_TRUE(k.object);
    EXPECT_EQ(k.object->Path(), "Bank/Door/LeftLeaf");
    EXPECT_EQ(k.target.Get(), bank.GetComponent<Target>());
    ASSERT_TRUE(k.material);
    EXPECT_EQ(k.material.path, "materials/Red.material.json");
    EXPECT_EQ(k.material->color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(k.material->label, "red");
    EXPECT_EQ(k.numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(k.fixed, (std::array<float, 3>{1.5f, 2.5f, 3.5f}));
    ASSERT_EQ(k.objects.size(), 3u);
    EXPECT_EQ(k.objects[0].Get(), &bank);
    // The empty entry keeps its place, so the object after it stays at index 2.
    EXPECT_FALSE(k.objects[1]);
    EXPECT_EQ(k.objects[2]->Path(), "Bank/Door");
    EXPECT_EQ(k.words, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(k.inner, (Inner{5, {Vec3(1)}}));
    EXPECT_EQ(k.inners, (std::vector<Inner>{{1, {}}, {2, {}}}));
}

TEST(SceneReader, ReadsObjectsFieldsTemplatesAndAssetsOfTheExampleScene) {
    TestLibrary assets(AssetRoot::At(ExampleAssets()));
    PreparedScene scene = ReadScene(assets, "DataExample");
    // The prepared scene carries installers by name; an unknown name is already refused while
    // reading, as a case below shows.
    EXPECT_EQ(scene.installers, (std::vector<std::string>{"DataTestInstaller"}));
    ASSERT_EQ(scene.roots.size(), 5u);

    GameObject& bank = *Find(scene.roots, "Bank");
    ExpectNear(bank.transform().localPosition(), Vec3(1, 2, 3));
    ExpectNear(bank.transform().localEulerAngles(), Vec3(0, 90, 0));
    ExpectNear(bank.transform().localScale(), Vec3(2));
    EXPECT_EQ(bank.GetComponent<Target>()->value, 7);
    EXPECT_EQ(bank.GetComponent<Target>()->self.Get(), &bank);
    EXPECT_FALSE(Find(scene.roots, "Bank/Door")->activeSelf());
    EXPECT_FALSE(Find(scene.roots, "Watcher")->GetComponent<Probe>()->enabled());
    ExpectExampleValues(*Find(scene.roots, "Everything")->GetComponent<AllKinds>(), bank);

    // The named template and the one a field refers to are both read; neither is a scene object.
    ASSERT_EQ(scene.templates.size(), 2u);
    // The order is relied on here: DataCoin first, DataCard second.
    GameObject& coin = *scene.templates[0];
    GameObject& card = *scene.templates[1];
    EXPECT_EQ(coin.name(), "DataCoin");
    EXPECT_EQ(card.name(), "DataCard");
    // The field holds the template itself, not a copy of it.
    EXPECT_EQ(Find(scene.roots, "Spawner")->GetComponent<AllKinds>()->object.Get(), &card);
    // References inside a template point within it, by paths that start at its root.
    auto& cardKinds = *card.GetComponent<AllKinds>();
    GameObject& chip = card.transform().Find("Chip")->gameObject();
    EXPECT_EQ(cardKinds.object.Get(), &chip);
    EXPECT_EQ(cardKinds.target.Get(), chip.GetComponent<Target>());
    EXPECT_EQ(chip.GetComponent<Target>()->self.Get(), &card);
    ASSERT_EQ(cardKinds.objects.size(), 3u);
    EXPECT_EQ(cardKinds.objects[0].Get(), &card);
    // One template may refer to another: this entry leaves DataCard and points at the kept
    // DataCoin.
    EXPECT_EQ(cardKinds.objects[2].Get(), &coin);
    EXPECT_EQ(cardKinds.material.Get(),
              Find(scene.roots, "Everything")->GetComponent<AllKinds>()->material.Get())
        << "an asset is loaded once and shared";
}

// Reading, writing back and reading again keeps every kind of value and every reference.
TEST(SceneReader, EveryFieldKindSurvivesAWriteAndARead) {
    TestLibrary example(AssetRoot::At(ExampleAssets()));
    Scene first("DataExample");
    {
        // The objects are moved out, roots and templates alike, so that fields pointing at a
        // template stay valid after read is destroyed at the end of the block.
        PreparedScene read = ReadScene(example, "DataExample");
        for (auto& r : read.roots)
            first.Insert(std::move(r));
        for (auto& t : read.templates)
            first.AddTemplate(std::move(t));
    }
    // Give the copy under test values that differ from every default, on top of the file's.
    auto& kinds = *first.FindObject("Everything")->GetComponent<AllKinds>();
    // The euro sign takes three bytes in UTF-8 but one char16_t, so it tests the conversion
    // further than the two-byte é of the file does.
    kinds.letter = u'\u20AC';
    // This is -1099511627776, negative and beyond 32 bits.
    kinds.big = -(1LL << 40);

    TempAssets out;
    // Referenced files such as materials come along with the copy; the scene file and the files of
    // the scene's templates are then overwritten by the written ones.
    out.CopyFrom(ExampleAssets());
    const nlohmann::json written = WriteSceneJson(first, {"DataTestInstaller"});
    out.Write("scenes/DataExample.scene.json", written.dump(2));
    // The writer gets the whole list with each template, as DataCard refers to DataCoin, which
    // lies outside its own tree.
    std::vector<GameObject*> templates;
    for (const auto& t : first.templates())
        templates.push_back(t.get());
    // A template's root is named by its file, so the name gives the path.
    for (GameObject* t : templates)
        out.Write("templates/" + t->name() + ".template.json",
                  WriteTemplateJson(*t, templates).dump(2));

    // A new library over the new directory, so nothing loaded for the first read can stand in for
    // the written files.
    TestLibrary again(out.root());
    PreparedScene second = ReadScene(again, "DataExample");
    auto& back = *Find(second.roots, "Everything")->GetComponent<AllKinds>();
    GameObject& bank = *Find(second.roots, "Bank");
    EXPECT_EQ(back.letter, u'\u20AC');
    EXPECT_EQ(back.big, -(1LL << 40));
    // The two changed values were checked above; putting the example's values back lets the shared
    // helper check the rest.
    back.letter = u'é';
    back.big = 9000000000LL;
    ExpectExampleValues(back, bank);
    EXPECT_FALSE(Find(second.roots, "Bank/Door")->activeSelf());
    EXPECT_FALSE(Find(second.roots, "Watcher")->GetComponent<Probe>()->enabled());
    ExpectNear(bank.transform().localEulerAngles(), Vec3(0, 90, 0));

    // And the second writing is the first one, so nothing drifts from one save to the next.
    Scene secondScene("DataExample");
    for (auto& r : second.roots)
        secondScene.Insert(std::move(r));
    for (auto& t : second.templates)
        secondScene.AddTemplate(std::move(t));
    // Repeats the two changes undone above, since the comparison is with the JSON written while
    // they were in place.
    secondScene.FindObject("Everything")->GetComponent<AllKinds>()->letter = u'\u20AC';
    secondScene.FindObject("Everything")->GetComponent<AllKinds>()->big = -(1LL << 40);
    // Comparing the whole JSON also covers what the helper does not look at.
    EXPECT_EQ(WriteSceneJson(secondScene, {"DataTestInstaller"}), written);
}

// The accepted counterpart of two cases further down: one gives no points, the other a null target
// with share at 0.5.
TEST(SceneReader, AcceptsFieldsThatTheirComponentFindsSound) {
    TempAssets assets;
    assets.Write("scenes/Sound.scene.json", R"({"objects": [{"name": "A", "components": [
        {"type": "DataChecked", "fields": {"points": ["A"], "share": 0.5, "target": "A"}}]}]})");
    TestLibrary library(assets.root());
    EXPECT_NO_THROW(ReadScene(library, "Sound"));
}

TEST(SceneReader, AcceptsTheOtherWrittenFormsOfValues) {
    TempAssets assets;
    // A carries a DataTarget and a DataDerivedTarget, and both count as a DataTarget, so target
    // needs the long form with a type to say which one is meant. The plain path "A" would be
    // ambiguous, as a bad case below shows. null is the written form of an empty reference or
    // asset.
    assets.Write("scenes/Forms.scene.json", R"({
      "objects": [
        { "name": "A", "scale": [1, 2, 3], "components": [
            { "type": "DataTarget" },
            { "type": "DataDerivedTarget", "fields": { "value": 4, "extra": true } },
            { "type": "DataAllKinds", "fields": {
                "tint": "#33669980",
                "curve": { "keys": [[0, 1], [2, 3]] },
                "target": { "object": "A", "type": "DataDerivedTarget" },
                "object": null,
                "material": null
            } } ] }
      ]
    })");
    TestLibrary library(assets.root());
    PreparedScene scene = ReadScene(library, "Forms");
    GameObject& a = *scene.roots[0];
    auto& k = *a.GetComponent<AllKinds>();
    // #33669980 is read in pairs of hexadecimal digits: 66 is 102, and 102 / 255 = 0.4; the fourth
    // pair, 80, is 128 and gives the alpha.
    EXPECT_NEAR(k.tint.g, 0.4f, 1e-6f);
    EXPECT_NEAR(k.tint.a, 128 / 255.0f, 1e-6f);
    // The key was written with two of its four numbers; the missing ones become 0.
    EXPECT_EQ(k.curve.Keys()[1], (Keyframe{2, 3, 0, 0}));
    EXPECT_EQ(k.target.Get(), a.GetComponent<DerivedTarget>()) << "the type picks one of two";
    EXPECT_EQ(k.target->value, 4) << "a base class's fields are read through the derived Reflect";
    EXPECT_EQ(a.transform().localScale(), Vec3(1, 2, 3));
}

// %s marks the place that SceneWith fills; it is plain text and not a printf format.
const char* const kOneObject = R"({ "objects": [ { "name": "A", "components": [ %s ] } ] })";

// Takes one component or several separated by commas, and puts them on an object named A, hence
// the ": A: " in many expected messages. replace swaps the two characters of %s; the inserted text
// is not searched for further marks.
std::string SceneWith(const std::string& components) {
    std::string s = kOneObject;
    return s.replace(s.find("%s"), 2, components);
}

// For times of 0 or less the result is empty.
std::string Repeat(std::string_view part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

// Objects nested `depth` deep through "children" (deep enough once overflowed the loader's stack).
std::string DeepChildren(int depth) {
    // Openings and closings are repeated equally often, so the text stays well formed and nothing
    // but its depth is wrong. Depth 2 gives {"objects": [{"name": "A", "children": [{"name": "A",
    // "children": []}]}]}, where each object adds two levels, its brace and its bracket.
    return "{\"objects\": [" + Repeat("{\"name\": \"A\", \"children\": [", depth) +
           Repeat("]}", depth) + "]}";
}

// Runs once for each entry of the list below; a case with no files stands for a scene that does
// not exist.
class SceneReaderBadInput : public testing::TestWithParam<BadCase> {};

TEST_P(SceneReaderBadInput, FailsWithOneMessageNamingFileObjectAndField) {
    const BadCase& c = GetParam();
    TempAssets assets;
    for (const auto& [path, text] : c.files)
        assets.Write(path, text);
    TestLibrary library(assets.root());
    try {
        ReadScene(library, "Bad");
        FAIL() << c.what << ": no error";
    } catch (const DataError& e) {
        const std::string message = e.what();
        // An expected message that ends in three dots is compared as a prefix, with the dots
        // dropped: ":1:14: malformed JSON: ..." leaves out the parser's own wording. The last case
        // ends in dots too, so it is checked up to its 57 brackets.
        if (c.message.ends_with("..."))
            EXPECT_TRUE(message.starts_with(c.message.substr(0, c.message.size() - 3)))
                << c.what << ": " << message;
        else
            EXPECT_EQ(message, c.message) << c.what;
    }
}

// Columns and counts follow from the texts. DeepChildren starts with 13 characters that open two
// levels; each child adds 27 characters and two levels, so 49 of them reach level 100 at column 13
// + 49 * 27 = 1336, and the next brace, at 1337, is too deep. With SceneWith the value starts at
// column 90 inside six levels; 94 brackets fit and the 95th stands at 184. The huge value uses 90
// brackets, 96 levels in all, so it parses and fails on its type. The long list is 100000 times
// "1," plus a last 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneReaderBadInput,
    testing::Values(
        BadCase{"malformed JSON",
                {{kScene, "{\n  \"objects\": [\n    {\"name\": \"A\",, }\n  ]\n}"}},
                kFile + ":3:18: malformed JSON: ..."},
        BadCase{
            "truncated file", {{kScene, "{\"objects\": ["}}, kFile + ":1:14: malformed JSON: ..."},
        BadCase{"not an object",
                {{kScene, "[1]"}},
                kFile + ": expected a scene object, found an array [1]"},
        BadCase{"missing scene file", {}, kFile + ": file not found"},
        // Bounds: one field or name cannot take the memory of the whole game.
        BadCase{"a name too long",
                {{kScene, "{\"objects\": [{\"name\": \"" + std::string(300, 'n') + "\"}]}"}},
                kFile + ": name: a name of at most 256 bytes is expected, found 300"},
        BadCase{"a string too long",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"text": ")" +
                                    std::string(65537, 't') + "\"}}")}},
                kFile + ": A: DataAllKinds.text: a string of at most 65536 bytes is expected, "
                        "found 65537"},
        BadCase{"a list too long",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"numbers": [)" +
                                    Repeat("1,", 100000) + "1]}}")}},
                kFile + ": A: DataAllKinds.numbers: an array of at most 100000 values is "
                        "expected, found 100001"},
        BadCase{"a file too big",
                {{kScene, "{\"objects\": []}" + std::string((16u << 20) + 1, ' ')}},
                kFile + ": the file is larger than 16777216 bytes ..."},
        BadCase{"unknown scene key",
                {{kScene, R"({"object": []})"}},
                kFile + ": object: unknown key (a scene has name, templates, installers, objects)"},
        BadCase{"unknown object key",
                {{kScene, R"({"objects": [{"name": "A", "positon": [0, 0, 0]}]})"}},
                kFile +
                    ": A: positon: unknown key (an object has name, active, position, rotation, "
                    "scale, components, children; or instance, overrides)"},
        BadCase{"object without name",
                {{kScene, R"({"objects": [{"active": true}]})"}},
                kFile + ": an object needs a \"name\""},
        BadCase{"unknown component type",
                {{kScene, SceneWith(R"({"type": "NoSuchThing"})")}},
                kFile + ": A: unknown component type \"NoSuchThing\""},
        BadCase{"unknown field",
                {{kScene, SceneWith(R"({"type": "DataTarget", "fields": {"valeu": 1}})")}},
                kFile + ": A: DataTarget.valeu: unknown field"},
        BadCase{"wrong kind of value",
                {{kScene, SceneWith(R"({"type": "DataTarget", "fields": {"value": "7"}})")}},
                kFile + ": A: DataTarget.value: expected an integer, found a string \"7\""},
        BadCase{"a number where an integer goes",
                {{kScene, SceneWith(R"({"type": "DataTarget", "fields": {"value": 1.5}})")}},
                kFile + ": A: DataTarget.value: expected an integer, found a number 1.5"},
        BadCase{"a component refuses its own fields",
                {{kScene, SceneWith(R"({"type": "DataChecked"})")}},
                kFile + ": A: DataChecked.points: needs at least one point"},
        BadCase{"a component refuses its fields once references are resolved",
                {{kScene, SceneWith(R"({"type": "DataChecked", "fields": {"points": ["A"],
                                        "share": 0.5, "target": null}})")}},
                kFile + ": A: DataChecked.target: needs a target when share is above 0"},
        BadCase{"a template's component refuses its fields",
                {{kScene, R"({"templates": ["T"]})"},
                 {"templates/T.template.json",
                  R"({"name": "T", "components": [{"type": "DataChecked"}]})"}},
                "assets/templates/T.template.json: T: DataChecked.points: needs at least one "
                "point"},
        BadCase{"integer out of range",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"small": 300}})")}},
                kFile + ": A: DataAllKinds.small: integer 300 is out of range [0, 255]"},
        BadCase{
            "wrong kind inside a nested list",
            {{kScene,
              SceneWith(
                  R"({"type": "DataAllKinds", "fields": {"inners": [{"points": [[1, 2]]}]}})")}},
            kFile + ": A: DataAllKinds.inners[0].points[0]: expected an array of 3 numbers, found "
                    "an array [1,2]"},
        BadCase{"unknown enumeration name",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"mood": "Happy"}})")}},
                kFile + ": A: DataAllKinds.mood: unknown value \"Happy\" (expected one of Calm, "
                        "Angry, Sleepy)"},
        BadCase{"two characters for one",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"letter": "ab"}})")}},
                kFile + ": A: DataAllKinds.letter: expected a string of one character, found a "
                        "string \"ab\""},
        BadCase{"fixed array of another length",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"fixed": [1, 2]}})")}},
                kFile + ": A: DataAllKinds.fixed: expected an array of exactly 3 values, found 2"},
        BadCase{
            "reference that points nowhere",
            {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"object": "A/Nope"}})")}},
            kFile + ": A: DataAllKinds.object: reference points nowhere: \"A/Nope\""},
        BadCase{
            "reference in a list that points nowhere",
            {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"objects": ["A", "B"]}})")}},
            kFile + ": A: DataAllKinds.objects[1]: reference points nowhere: \"B\""},
        BadCase{"reference of the wrong form",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"object": 3}})")}},
                kFile +
                    ": A: DataAllKinds.object: expected a reference: an object path, {\"object\": "
                    "path, \"type\": T} or {\"template\": name}, found an integer 3"},
        BadCase{
            "ambiguous reference",
            {{kScene,
              R"({"objects": [{"name": "A", "children": [{"name": "Twin"}, {"name": "Twin"}],
                     "components": [{"type": "DataAllKinds", "fields": {"object": "A/Twin"}}]}]})"}},
            kFile + ": A: DataAllKinds.object: reference is ambiguous: 2 objects at \"A/Twin\""},
        BadCase{"missing component on the referenced object",
                {{kScene, SceneWith(R"({"type": "DataAllKinds", "fields": {"target": "A"}})")}},
                kFile + ": A: DataAllKinds.target: \"A\" has no DataTarget component"},
        BadCase{"second component on the referenced object",
                {{kScene, SceneWith(R"({"type": "DataTarget"}, {"type": "DataDerivedTarget"},
                                       {"type": "DataAllKinds", "fields": {"target": "A"}})")}},
                kFile +
                    ": A: DataAllKinds.target: \"A\" has 2 DataTarget components; name one with "
                    "{\"object\": path, \"type\": T}"},
        BadCase{"named component type that is not the field's",
                {{kScene, SceneWith(R"({"type": "DataProbe"}, {"type": "DataAllKinds", "fields":
                                       {"target": {"object": "A", "type": "DataProbe"}}})")}},
                kFile + ": A: DataAllKinds.target: DataProbe on \"A\" is not a DataTarget"},
        BadCase{
            "missing asset",
            {{kScene,
              SceneWith(
                  R"({"type": "DataAllKinds", "fields": {"material": "materials/None.json"}})")}},
            kFile + ": A: DataAllKinds.material: missing asset \"materials/None.json\" (no file "
                    "assets/materials/None.json)"},
        BadCase{
            "asset path out of the root",
            {{kScene,
              SceneWith(R"({"type": "DataAllKinds", "fields": {"material": "../secret.json"}})")}},
            kFile + ": A: DataAllKinds.material: asset \"../secret.json\": not a path under the "
                    "asset root"},
        BadCase{
            "malformed asset file",
            {{kScene,
              SceneWith(R"({"type": "DataAllKinds", "fields": {"material": "materials/M.json"}})")},
             {"materials/M.json", "{\"color\": }"}},
            kFile + ": A: DataAllKinds.material: cannot load asset \"materials/M.json\": "
                    "assets/materials/M.json:1:11: malformed JSON: ..."},
        BadCase{
            "wrong value inside an asset file",
            {{kScene,
              SceneWith(R"({"type": "DataAllKinds", "fields": {"material": "materials/M.json"}})")},
             {"materials/M.json", R"({"color": "red"})"}},
            kFile + ": A: DataAllKinds.material: cannot load asset \"materials/M.json\": "
                    "assets/materials/M.json: color: expected a colour: [r, g, b], [r, g, b, a] or "
                    "\"#RRGGBB(AA)\", found a string \"red\""},
        BadCase{
            "missing curve file",
            {{kScene,
              SceneWith(R"({"type": "DataAllKinds", "fields": {"curve": "curves/None.json"}})")}},
            kFile + ": A: DataAllKinds.curve: missing file \"curves/None.json\" (no file "
                    "assets/curves/None.json)"},
        BadCase{"missing template",
                {{kScene,
                  SceneWith(
                      R"({"type": "DataAllKinds", "fields": {"object": {"template": "Ghost"}}})")}},
                kFile + ": A: DataAllKinds.object: missing template \"Ghost\" (no file "
                        "assets/templates/Ghost.template.json)"},
        BadCase{"missing template named by the scene",
                {{kScene, R"({"templates": ["Ghost"]})"}},
                kFile + ": templates[0]: missing template \"Ghost\" (no file "
                        "assets/templates/Ghost.template.json)"},
        BadCase{
            "fault inside a template",
            {{kScene, R"({"templates": ["T"]})"},
             {"templates/T.template.json",
              R"({"children": [{"name": "Child", "components": [{"type": "DataTarget", "fields": {"value": true}}]}]})"}},
            "assets/templates/T.template.json: T/Child: DataTarget.value: expected an integer, "
            "found a boolean true"},
        BadCase{"template reference that leaves the template",
                {{kScene, R"({"templates": ["T"], "objects": [{"name": "Bank"}]})"},
                 {"templates/T.template.json",
                  R"({"components": [{"type": "DataAllKinds", "fields": {"object": "Bank"}}]})"}},
                "assets/templates/T.template.json: T: DataAllKinds.object: reference points "
                "nowhere: \"Bank\""},
        BadCase{"template root of another name",
                {{kScene, R"({"templates": ["T"]})"},
                 {"templates/T.template.json", R"({"name": "U"})"}},
                "assets/templates/T.template.json: name: a template's root is named by its file, "
                "\"T\"; "
                "found \"U\""},
        BadCase{"unknown installer",
                {{kScene, R"({"installers": ["Nobody"]})"}},
                kFile + ": installers[0]: unknown installer \"Nobody\""},
        BadCase{"installer listed twice",
                {{kScene, R"({"installers": ["DataTestInstaller", "DataTestInstaller"]})"}},
                kFile + ": installers[1]: installer \"DataTestInstaller\" is listed twice"},
        BadCase{"installers not a list",
                {{kScene, R"({"installers": "DataTestInstaller"})"}},
                kFile + ": installers: expected an array, found a string \"DataTestInstaller\""},
        BadCase{"an installer that is not a name",
                {{kScene, R"({"installers": ["DataTestInstaller", 7]})"}},
                kFile + ": installers[1]: expected an installer name, found an integer 7"},
        BadCase{"a template that is not a name",
                {{kScene, R"({"templates": [null]})"}},
                kFile + ": templates[0]: expected a template name, found null"},
        // Nesting: refused at the first bracket past the limit, before anything recurses.
        BadCase{"objects nested past the limit",
                {{kScene, DeepChildren(12000)}},
                kFile + ":1:1337: malformed JSON: nested deeper than 100 levels"},
        BadCase{"a value nested past the limit",
                {{kScene, SceneWith(R"({"type": "DataTarget", "fields": {"value": )" +
                                    Repeat("[", 100000) + Repeat("]", 100000) + "}}")}},
                kFile + ":1:184: malformed JSON: nested deeper than 100 levels"},
        BadCase{
            "a deep value in a template",
            {{kScene, R"({"templates": ["T"]})"},
             {"templates/T.template.json", "{\"name\": \"T\", \"x\": " + Repeat("{\"a\": ", 5000) +
                                               "1" + Repeat("}", 5000) + "}"}},
            "assets/templates/T.template.json:1:..."},
        // Within the limit a wrong value is named with a short snippet, however big the value.
        BadCase{
            "a huge wrong value",
            {{kScene, SceneWith(R"({"type": "DataTarget", "fields": {"value": )" + Repeat("[", 90) +
                                Repeat("1,", 200000) + "1" + Repeat("]", 90) + "}}")}},
            kFile + ": A: DataTarget.value: expected an integer, found an array " +
                Repeat("[", 57) + "..."}));

// A failed load leaves the active scene as it was, and a data check exits with 1 and the message.
TEST(SceneReader, AFailedLoadKeepsTheActiveSceneAndChecksExitNonZero) {
    TempAssets assets;
    assets.Write("scenes/Bad.scene.json",
                 SceneWith(R"({"type": "DataAllKinds", "fields": {"object": "A/Nope"}})"));
    Engine engine;
    auto& scenes = engine.EmplaceSystem<SceneManager>(engine, assets.root());
    Scene& before = engine.NewScene("Before");
    before.CreateObject("Kept");
    // LoadScene passes the error to its caller, and the checks after it show that the old scene
    // was not touched: same scene object, same name, same single root.
    EXPECT_THROW(scenes.LoadScene("Bad"), DataError);
    // Compared by address, since a rebuilt scene could carry the same name.
    EXPECT_EQ(engine.activeScene(), &before);
    EXPECT_EQ(scenes.activeSceneName(), "Before");
    EXPECT_NE(before.FindObject("Kept"), nullptr);
    EXPECT_EQ(before.roots().size(), 1u);

    std::ostringstream errors;
    // The same bad file goes through CheckScenes, which does not throw but writes one line for the
    // scene and returns an exit code, 1 for a failure and 0 for none.
    EXPECT_EQ(CheckScenes(scenes.assets(), {"Bad"}, errors), 1);
    EXPECT_EQ(errors.str(),
              "assets/scenes/Bad.scene.json: A: DataAllKinds.object: reference points nowhere: "
              "\"A/Nope\"\n");
    TestLibrary example(AssetRoot::At(ExampleAssets()));
    // errors still holds the earlier line here, so only the return value is checked.
    EXPECT_EQ(CheckScenes(example, {"DataExample"}, errors), 0);
}

TEST(AssetRoot, ComesFromTheAssetsFlagAndKeepsPathsInsideIt) {
    // The value may follow the flag as the next argument or be joined to it with an equals sign. A
    // flag with nothing after it yields no root.
    const char* both[] = {"teller", "--headless", "--assets", "tests/data/assets/", "--seed", "1"};
    const char* joined[] = {"teller", "--assets=other"};
    const char* none[] = {"teller", "--assets"};
    // Passes the arrays in the form main receives its arguments. auto& keeps the array type, so
    // std::size gives the number of entries; the const_cast is needed because the literals are
    // const while the span's elements point at plain char.
    const auto args = [](auto& a) {
        return std::span<char* const>(const_cast<char* const*>(a), std::size(a));
    };
    // Asserted before the result is dereferenced.
    ASSERT_TRUE(AssetRoot::FromArgs(args(both)));
    EXPECT_EQ(AssetRoot::FromArgs(args(both))->dir, "tests/data/assets/");
    // The directory keeps its trailing slash as given, and Display must not add a second one.
    EXPECT_EQ(AssetRoot::FromArgs(args(both))->Display("scenes/A.scene.json"),
              "tests/data/assets/scenes/A.scene.json");
    EXPECT_EQ(AssetRoot::FromArgs(args(joined))->dir, "other");
    EXPECT_FALSE(AssetRoot::FromArgs(args(none)));
    for (const char* path : {"a.json", "textures/a.png", "a/b/c"})
        EXPECT_TRUE(IsSafeAssetPath(path)) << path;
    // Refused are the empty path, one from the file system's root, a part that is . or .., an
    // empty part between two slashes, and a backslash.
    for (const char* path : {"", "/etc/passwd", "../a", "a/../../b", "a//b", "a/./b", "a\\b"})
        EXPECT_FALSE(IsSafeAssetPath(path)) << path;
}

}  // namespace
}  // namespace teller::datatest
