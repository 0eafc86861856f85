/*
 * Checks how PointCounter turns stage results into points, a grade, analytics rows and log lines.
 * The Scoring fixture puts one counter into a game fixture and overwrites its point table through
 * reflection, so the amount added shows which row was hit. The tests feed values at the row
 * borders and compare the total before and after, because it keeps growing until Reset.
 * AuthoredScoring then loads the table stored in the scene assets over the test one and judges
 * whole cards by their grade, so it guards the game's data rather than the arithmetic.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "TestPaths.h"
#include "core/GameFixture.h"
#include "core/LevelCounter.h"
#include "core/PointCounter.h"
#include "core/SceneFields.h"

namespace teller {
namespace {

// A point table where every row gives a different, recognisable amount.
class Scoring : public ::testing::Test {
protected:
    // The counter is built from members of f, so f has to stay declared above it: members are
    // constructed in declaration order. The component gets its dependencies and its table before
    // the object moves into the scene. The raw pointer stays good after the move, since only
    // ownership changes hands.
    Scoring() : counter(f.store, f.analytics) {
        auto owner = std::make_unique<GameObject>("Points");
        points = &owner->AddComponent<PointCounter>();
        points->Construct(counter, f.analytics);
        SetTable();
        f.engine.activeScene()->Insert(std::move(owner));
    }

    void SetTable() {
        struct Setter : FieldVisitor {
            // Names outside the table, such as "result", are passed over and keep their value. A
            // listed field that is no longer an int makes std::get throw instead of being written
            // wrongly.
            void Visit(std::string_view name, FieldRef field) override {
                static const std::map<std::string_view, int> table = {
                    {"minPointsNededForGoodResult", 20},
                    {"minPointsNededForMediumResult", 10},
                    {"g_pointsIfLessThan25", 4},
                    {"g_pointsIfLessThan50", 3},
                    {"g_pointsIfLessThan75", 2},
                    {"g_pointsIfLessThan95", 1},
                    {"p_pointsIfMoreThan90", 40},
                    {"p_pointsIfMoreThan70", 30},
                    {"p_pointsIfMoreThan45", 20},
                    {"p_pointsIfMoreThan20", 10},
                    {"n_pointsIf100", 400},
                    {"n_pointsIf75", 300},
                    {"n_pointsIf50", 200},
                    {"n_pointsIf20", 100}};
                if (auto it = table.find(name); it != table.end())
                    *std::get<int*>(field.value) = it->second;
            }
        } setter;
        Fields fields(setter);
        points->Reflect(fields);
    }

    // Writes the running total directly, so the grade borders can be hit exactly without looking
    // for stage results that add up to them.
    void SetTotal(int total) {
        struct Setter : FieldVisitor {
            // A local class cannot use the parameters of the function around it, so the total
            // travels in this member.
            int total;
            void Visit(std::string_view name, FieldRef field) override {
                if (name == "result")
                    *std::get<int*>(field.value) = total;
            }
        } setter;
        setter.total = total;
        Fields fields(setter);
        points->Reflect(fields);
    }

    // Returns only what this one call added. The total carries over from row to row in a table of
    // cases, so comparing it directly would make each case depend on the ones before it.
    int Added(const std::function<void()>& count) {
        const int before = points->points();
        count();
        return points->points() - before;
    }

    fixture::GameFixture f;
    LevelCounter counter;
    PointCounter* points = nullptr;
};

TEST_F(Scoring, GrindingPointsFollowThePercentageLeft) {
    // The second number is what is left, so lower is better. A border value belongs to the better
    // row: 5 of 20 is 25 % and still earns 4, 10 of 20 is 50 % and earns 3. 1 of 3 is 33 % and
    // falls in the 50 row; an untouched card earns nothing.
    const struct {
        int max, left, added;
    } cases[] = {{20, 0, 4},  {20, 5, 4},  {3, 1, 3},   {20, 10, 3},
                 {20, 15, 2}, {20, 19, 1}, {20, 20, 0}, {4, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountGrindingStage(c.max, c.left); }), c.added)
            << c.left << " of " << c.max;
}

TEST_F(Scoring, PaintPointsNeverFallAsMoreIsPainted) {
    // Even an unpainted card earns the lowest amount, 10, and 20 % still does. One more percent
    // moves up a row: 21 gives 20, and 71 gives 40 where 70 gave 30. 7 of 7 shows that the share
    // decides, not the number painted.
    const struct {
        int all, painted, added;
    } cases[] = {{100, 0, 10},  {100, 20, 10}, {100, 21, 20}, {100, 45, 20},  {100, 70, 30},
                 {100, 71, 40}, {100, 90, 40}, {100, 91, 40}, {100, 100, 40}, {7, 7, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountPaintStage(c.all, c.painted); }), c.added)
            << c.painted << " of " << c.all;
}

// Used for failure messages only. Each char16_t is cut down to a char, which keeps the text
// readable as long as the cases stay in ASCII.
std::string Narrow(const char16_t* text) {
    return {text, text + std::char_traits<char16_t>::length(text)};
}

TEST_F(Scoring, NamePointsFollowThePercentageOfEveryTypedPosition) {
    // The match is the number of equal positions over the longer of the two lengths, rounded down:
    // BO against BOBOBOB is 2 of 7, so 28. Dividing by the longer length is what makes both
    // missing and surplus letters cost something.
    const struct {
        const char16_t* correct;
        const char16_t* typed;
        int match, added;
    } cases[] = {
        {u"ANNA", u"", 0, 100},          // nothing typed
        {u"ANNA", u"A", 25, 200},        // a single letter is compared too
        {u"MARIA", u"MARIA", 100, 400},  // the last letter counts: a perfect name is 100 %
        {u"MARIA", u"MARIX", 80, 300},   // a wrong last letter costs
        {u"CHEN", u"CHEN", 100, 400},
        {u"CHEN", u"CXXXX", 20, 200},  // one of five positions: the extra one is a mismatch
        {u"CHEN", u"CHENX", 80, 300},  // a letter past the end counts against the name
        {u"BO", u"BOBOBOB", 28, 200},  // long past the end still completes
        {u"MARIA", u"MA", 40, 200},    // letters not typed are missing
        {u"MARIA", u"XXXXX", 0, 100},
        {u"ABCDEFGHIJ", u"AXXXXXXXXX", 10, 100},  // 19 % or less: the first row
        {u"ABCDE", u"AXXXX", 20, 200},            // 20 % starts the second
        {u"ABCDEFGHIJ", u"ABCDEXXXXX", 50, 200},  // 50 % ends it
        {u"ABCDEFGHIJ", u"ABCDEFXXXX", 60, 300},
        {u"ABCDEFGHIJ", u"ABCDEFGHIX", 90, 300},
        {u"ABCDEFGHIJKLMNOPQRST", u"ABCDEFGHIJKLMNOPQRSX", 95, 400},
        {u"marie", u"MARIE", 0, 100},  // case counts
    };
    for (const auto& c : cases) {
        // The percentage is checked apart from the points it leads to, so a failure tells whether
        // the comparison or the row choice is off.
        EXPECT_EQ(PointCounter::NameMatch(c.correct, c.typed), c.match) << Narrow(c.typed);
        EXPECT_EQ(Added([&] { points->CountPointsName(c.correct, c.typed); }), c.added)
            << Narrow(c.typed);
    }
}

TEST_F(Scoring, PinRuleComparesEveryTypedDigit) {
    // The number of matching digits decides, not their share: a perfect PIN of four gives 2, one
    // of five gives 3 and one of seven gives 4. In the last case six digits match and the seventh
    // has no partner, so it stays at 3.
    const struct {
        const char16_t* correct;
        const char16_t* typed;
        int added;
    } cases[] = {
        {u"1234", u"1", 0},  // too short to score
        {u"1234", u"9999", 0},
        {u"1234", u"1299", 2},
        {u"1234", u"1234", 2},  // the last digit is compared too
        {u"12345", u"12345", 3},
        {u"1234567", u"1234567", 4},  // seven right only with the last one
        {u"123456", u"1234569", 3},   // the extra digit is a mismatch
    };
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountPin(c.correct, c.typed); }), c.added) << Narrow(c.typed);
}

TEST_F(Scoring, GradeUsesBothThresholdsAndResetStartsOver) {
    // Both thresholds are inclusive: 9 is still Bad and 10 is Medium, 19 is still Medium and 20 is
    // Good.
    const struct {
        int total;
        Result grade;
    } cases[] = {{0, Result::Bad},     {9, Result::Bad},   {10, Result::Medium},
                 {19, Result::Medium}, {20, Result::Good}, {500, Result::Good}};
    for (const auto& c : cases) {
        SetTotal(c.total);
        EXPECT_EQ(points->GetResult(), c.grade) << c.total;
    }
    // The loop leaves the total at 500, so Reset has something to clear here.
    points->Reset();
    EXPECT_EQ(points->points(), 0);
    EXPECT_EQ(points->GetResult(), Result::Bad);
}

TEST_F(Scoring, ReportsLevelCountPlusThousandthsAndLogsTheTotal) {
    // The level count is the whole part of a reported value and the percentage is added in
    // thousandths: 3 + 46 / 1000 = 3.046. Even 100 % adds only 0.1, so it cannot spill into the
    // level number.
    f.store.SetInt("LEVELS", 3);
    points->CountGrindingStage(20, 0);  // 100 % ground away
    points->CountPaintStage(100, 46);   // under the grinding name
    points->CountPointsName(u"MARIA", u"MARIA");
    const auto rows = f.Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Grinding stage");
    EXPECT_FLOAT_EQ(static_cast<float>(rows[0].value), 3.1f);
    EXPECT_EQ(rows[1].name, "Grinding stage");
    EXPECT_FLOAT_EQ(static_cast<float>(rows[1].value), 3.046f);
    EXPECT_EQ(rows[2].name, "Typing stage");
    EXPECT_FLOAT_EQ(static_cast<float>(rows[2].value), 3.1f);
    EXPECT_TRUE(f.logSink->Contains("Current amount of points 4"));
    // 4 for grinding, 30 for 46 % painted and 400 for the perfect name.
    EXPECT_TRUE(f.logSink->Contains("Current amount of points 434"));
}

TEST_F(Scoring, EachStageKeepsWhatItAddedUntilReset) {
    points->CountGrindingStage(20, 8);  // 40 % left
    points->CountPaintStage(100, 50);   // 50 % painted
    points->CountPointsName(u"ANNA", u"ANNA");
    EXPECT_EQ(points->grindingPoints(), 3);
    EXPECT_EQ(points->paintPoints(), 30);
    EXPECT_EQ(points->namePoints(), 400);
    // The best amounts come from the top row of each stage and do not depend on the play: grinding
    // earned 3 here, yet its best is 4.
    EXPECT_EQ(points->bestGrindingPoints(), 4);
    EXPECT_EQ(points->bestPaintPoints(), 40);
    EXPECT_EQ(points->bestNamePoints(), 400);
    points->Reset();
    EXPECT_EQ(points->grindingPoints() + points->paintPoints() + points->namePoints(), 0);
}

// The game's own point table: careless cards grade Bad, fair ones Medium, careful ones Good,
// and better work at any stage never lowers the grade.
class AuthoredScoring : public Scoring {
protected:
    inline static const std::filesystem::path kAssets =
        std::filesystem::path(TELLER_TEST_DATA) / ".." / ".." / "assets";

    // The base constructor has already filled in the test table, and the authored values are
    // written over it. If the scene file cannot be read, the parse throws and the test fails
    // instead of running on the wrong table.
    AuthoredScoring() {
        std::ifstream in(kAssets / "scenes" / "Game.scene.json");
        Apply(nlohmann::json::parse(in)["objects"]);
    }

    // The point counter's fields, wherever the scene holds them: in its own objects or in the
    // templates it places.
    void Apply(const nlohmann::json& objects) {
        for (const auto& placed : objects) {
            // A copy, because an instance entry is replaced below by the content of its template
            // file.
            nlohmann::json object = placed;
            if (placed.contains("instance")) {
                std::ifstream in(kAssets / "templates" /
                                 (placed["instance"].get<std::string>() + ".template.json"));
                object = nlohmann::json::parse(in);
                // Only the template's values are read, so an override in the scene would make
                // these tests grade with a table the game does not use. Throwing makes such a
                // change visible.
                for (const auto& o : placed.value("overrides", nlohmann::json::array()))
                    if (o.value("type", "") == "PointCounter")
                        throw std::runtime_error("the scene overrides the point table");
            }
            for (const auto& component : object.value("components", nlohmann::json::array()))
                if (component["type"] == "PointCounter")
                    for (const auto& [name, value] : component["fields"].items())
                        fixture::SetField(*points, name, value.get<int>());
            // For an instance these are the template's children, so a counter nested in a template
            // is found too.
            Apply(object.value("children", nlohmann::json::array()));
        }
    }

    // Plays one whole card from zero. The Reset makes the result independent of earlier calls,
    // which the monotonic test relies on when it grades many cards in a row.
    Result Grade(int piecesLeft, int painted, const char16_t* typed) {
        points->Reset();
        points->CountGrindingStage(18, piecesLeft);
        points->CountPaintStage(100, painted);
        points->CountPointsName(u"ANNA", typed);
        return points->GetResult();
    }
};

TEST_F(AuthoredScoring, CarelessFairAndCarefulCardsGradeBadMediumAndGood) {
    // Pieces left are out of 18 and paint is in percent. The fair card has 7 of 18 left, about 39
    // %, 60 % painted and three of four letters right.
    const struct {
        const char* card;
        int piecesLeft, painted;
        const char16_t* typed;
        Result grade;
    } cases[] = {
        {"nothing done", 18, 0, u"", Result::Bad},
        {"hurried", 12, 30, u"AXXX", Result::Bad},
        {"only ground", 0, 0, u"", Result::Bad},
        {"fair", 7, 60, u"ANNX", Result::Medium},
        {"ground and painted, no name", 3, 75, u"", Result::Medium},
        {"careful", 2, 95, u"ANNA", Result::Good},
        {"perfect", 0, 100, u"ANNA", Result::Good},
        {"careful with one typo", 0, 100, u"ANNX", Result::Good},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Grade(c.piecesLeft, c.painted, c.typed), c.grade) << c.card;
}

TEST_F(AuthoredScoring, BetterWorkNeverGradesLower) {
    // Sorted from worst to best, so a higher index means better work. Out of 18 pieces the steps
    // are about 100, 94, 72, 50, 22 and 0 % left, which crosses the grinding borders one after
    // another; the names match 0, 25, 50, 75 and 100 %.
    const int left[] = {18, 17, 13, 9, 4, 0};
    const int painted[] = {0, 21, 46, 71, 91, 100};
    const char16_t* typed[] = {u"", u"A", u"AN", u"ANN", u"ANNA"};
    for (int g = 0; g < 6; ++g)
        for (int p = 0; p < 6; ++p)
            for (int n = 0; n < 5; ++n) {
                // Improving one stage by one step is enough to cover longer improvements, as these
                // are chains of such steps. EXPECT_GE compares the enumerators by value, so Result
                // has to list its grades from worst to best.
                const Result here = Grade(left[g], painted[p], typed[n]);
                if (g + 1 < 6) {
                    EXPECT_GE(Grade(left[g + 1], painted[p], typed[n]), here);
                }
                if (p + 1 < 6) {
                    EXPECT_GE(Grade(left[g], painted[p + 1], typed[n]), here);
                }
                if (n + 1 < 5) {
                    EXPECT_GE(Grade(left[g], painted[p], typed[n + 1]), here);
                }
            }
}

}  // namespace
}  // namespace teller
