#include <gtest/gtest.h>

#include "core/GameFixture.h"
#include "core/LevelCounter.h"
#include "core/PointCounter.h"

namespace teller {
namespace {

// A point table where every row gives a different, recognisable amount.
class Scoring : public ::testing::Test {
protected:
    Scoring() : counter(f.store, f.analytics) {
        auto owner = std::make_unique<GameObject>("Points");
        points = &owner->AddComponent<PointCounter>();
        points->Construct(counter, f.analytics);
        SetTable();
        f.engine.activeScene()->Insert(std::move(owner));
    }

    void SetTable() {
        struct Setter : FieldVisitor {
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

    void SetTotal(int total) {
        struct Setter : FieldVisitor {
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

    int Added(const std::function<void()>& count) {
        const int before = points->points();
        count();
        return points->points() - before;
    }

    testing::GameFixture f;
    LevelCounter counter;
    PointCounter* points = nullptr;
};

TEST_F(Scoring, GrindingPointsFollowThePercentageLeft) {
    const struct {
        int max, left, added;
    } cases[] = {{20, 0, 4},  {20, 5, 4},  {3, 1, 3},   {20, 10, 3},
                 {20, 15, 2}, {20, 19, 1}, {20, 20, 0}, {4, 3, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountGrindingStage(c.max, c.left); }), c.added)
            << c.left << " of " << c.max;
}

TEST_F(Scoring, PaintPointsApplyToTheRangeEndingAtTheirNumber) {
    const struct {
        int all, painted, added;
    } cases[] = {{100, 0, 10},  {100, 20, 10}, {100, 21, 20}, {100, 45, 20},
                 {100, 70, 30}, {100, 90, 40}, {100, 91, 0},  {100, 100, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountPaintStage(c.all, c.painted); }), c.added)
            << c.painted << " of " << c.all;
}

TEST_F(Scoring, NamePointsCompareEveryTypedLetterButTheLast) {
    const struct {
        const char16_t* correct;
        const char16_t* typed;
        int added;
    } cases[] = {
        {u"ANNA", u"", 100},        // nothing typed
        {u"ANNA", u"A", 100},       // a single letter compares nothing
        {u"MARIA", u"MARIA", 200},  // 4 of 5 compared: 80 %
        {u"MARIA", u"MXXXX", 200},  // 20 %
        {u"MARIA", u"XXXXX", 100},  // 0 %
        {u"BO", u"BOBOBOB", 200},   // typed past the name's end still completes
        {u"marie", u"MARIE", 100},  // case counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(Added([&] { points->CountPointsName(c.correct, c.typed); }), c.added);
}

TEST_F(Scoring, PinRuleUsesFixedAmounts) {
    EXPECT_EQ(Added([&] { points->CountPin(u"1234", u"1"); }), 0);
    EXPECT_EQ(Added([&] { points->CountPin(u"1234", u"1234"); }), 2);
    EXPECT_EQ(Added([&] { points->CountPin(u"12345678", u"12345678"); }), 4);
}

TEST_F(Scoring, GradeUsesBothThresholdsAndResetStartsOver) {
    const struct {
        int total;
        Result grade;
    } cases[] = {{0, Result::Bad},     {9, Result::Bad},   {10, Result::Medium},
                 {19, Result::Medium}, {20, Result::Good}, {500, Result::Good}};
    for (const auto& c : cases) {
        SetTotal(c.total);
        EXPECT_EQ(points->GetResult(), c.grade) << c.total;
    }
    points->Reset();
    EXPECT_EQ(points->points(), 0);
    EXPECT_EQ(points->GetResult(), Result::Bad);
}

TEST_F(Scoring, ReportsLevelCountPlusThousandthsAndLogsTheTotal) {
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
    EXPECT_FLOAT_EQ(static_cast<float>(rows[2].value), 3.08f);
    EXPECT_TRUE(f.logSink->Contains("Current amount of points 4"));
    EXPECT_TRUE(f.logSink->Contains("Current amount of points 234"));
}

}  // namespace
}  // namespace teller
