/*
 * Turns the work done on a card into points and a grade. Each Count method for grinding, painting
 * and the name computes a whole percentage, looks it up in a four-row ladder built from the
 * scene's fields, adds the points to the shared total and reports the stage. The PIN adds fixed
 * points without a report. GetResult grades the total so far, so it belongs after the stages, and
 * Reset must come between cards because the total only accumulates.
 */
#include "core/PointCounter.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/LevelCounter.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/services/Analytics.h"

namespace teller {

TELLER_REGISTER_COMPONENT(PointCounter);

void PointCounter::Construct(LevelCounter& levelCounter, AnalyticsService& analyticsService) {
    counter = &levelCounter;
    analytics_ = &analyticsService;
}

void PointCounter::Reflect(Fields& f) {
    f("result", result);
    f("minPointsNededForGoodResult", minPointsNededForGoodResult);
    f("minPointsNededForMediumResult", minPointsNededForMediumResult);
    f("g_pointsIfLessThan25", g_pointsIfLessThan25);
    f("g_pointsIfLessThan50", g_pointsIfLessThan50);
    f("g_pointsIfLessThan75", g_pointsIfLessThan75);
    f("g_pointsIfLessThan95", g_pointsIfLessThan95);
    f("p_pointsIfMoreThan90", p_pointsIfMoreThan90);
    f("p_pointsIfMoreThan70", p_pointsIfMoreThan70);
    f("p_pointsIfMoreThan45", p_pointsIfMoreThan45);
    f("p_pointsIfMoreThan20", p_pointsIfMoreThan20);
    f("n_pointsIf100", n_pointsIf100);
    f("n_pointsIf75", n_pointsIf75);
    f("n_pointsIf50", n_pointsIf50);
    f("n_pointsIf20", n_pointsIf20);
    f("grindingPoints", grindingAdded_);
    f("paintPoints", paintAdded_);
    f("namePoints", nameAdded_);
}

void PointCounter::Reset() {
    // The authored limits and ladder points stay; only what the current card earned is cleared.
    result = 0;
    grindingAdded_ = paintAdded_ = nameAdded_ = 0;
}

int PointCounter::Percentage(int part, int whole) {
    if (whole <= 0)
        return 0;
    // The long long constant widens the product before the division, so a large part can't
    // overflow int. The division truncates: 2 of 3 gives 66.
    return static_cast<int>(100LL * part / whole);
}

int PointCounter::MatchingPositions(std::u16string_view correct, std::u16string_view typed) {
    int m = 0;
    // Stops at the shorter text. Positions are compared one to one, so a letter left out early
    // shifts the rest and those mostly stop matching.
    for (std::size_t j = 0; j < typed.size() && j < correct.size(); ++j)
        if (typed[j] == correct[j])
            ++m;
    return m;
}

int PointCounter::NameMatch(std::u16string_view correct, std::u16string_view typed) {
    if (typed.empty())
        return 0;
    // Dividing by the longer length makes extra letters cost: "Anna" typed as "Annab" matches 4 of
    // 5 positions, which is 80, not 100.
    const int compared = static_cast<int>(std::max(correct.size(), typed.size()));
    return Percentage(MatchingPositions(correct, typed), compared);
}

int PointCounter::PointsOnLadder(const Ladder& ladder, int percentage) {
    // The first fitting row wins, so rows must be in rising order of upTo. With bounds 25, 50, 75
    // and 95, a percentage of 50 takes the second row and 51 the third.
    for (const LadderRow& row : ladder)
        if (percentage <= row.upTo)
            return row.points;
    return 0;
}

PointCounter::Ladder PointCounter::grindingLadder() const {
    // These bounds are on what is left, so the first row is the best work. With more than 95
    // percent left no row fits and the stage adds 0.
    return {{{25, g_pointsIfLessThan25},
             {50, g_pointsIfLessThan50},
             {75, g_pointsIfLessThan75},
             {95, g_pointsIfLessThan95}}};
}

// Each painting field is named after the lower end of the range above its own; the top one
// runs to the whole card, so painting more never earns less.
PointCounter::Ladder PointCounter::paintLadder() const {
    return {{{20, p_pointsIfMoreThan20},
             {45, p_pointsIfMoreThan45},
             {70, p_pointsIfMoreThan70},
             {100, p_pointsIfMoreThan90}}};
}

PointCounter::Ladder PointCounter::nameLadder() const {
    // The bounds differ from the numbers in the field names: 94 still earns n_pointsIf75, and
    // n_pointsIf100 starts at 95.
    return {{{19, n_pointsIf20}, {50, n_pointsIf50}, {94, n_pointsIf75}, {100, n_pointsIf100}}};
}

namespace {
int Best(const PointCounter::Ladder& ladder) {
    // Takes the maximum over the rows because the scene sets the points freely and the best row
    // need not be the last. Starting from 0 keeps the answer from going negative.
    int best = 0;
    for (const PointCounter::LadderRow& row : ladder)
        best = std::max(best, row.points);
    return best;
}
}  // namespace

int PointCounter::bestGrindingPoints() const {
    return Best(grindingLadder());
}
int PointCounter::bestPaintPoints() const {
    return Best(paintLadder());
}
int PointCounter::bestNamePoints() const {
    return Best(nameLadder());
}

void PointCounter::CountGrindingStage(int partsMax, int partsLeft) {
    const int a = partsLeft == 0 ? 0 : Percentage(partsLeft, partsMax);
    grindingAdded_ = PointsOnLadder(grindingLadder(), a);
    result += grindingAdded_;
    // The ladder uses the share left, but the report sends the share removed: 30 of 200 parts left
    // gives 15 for the ladder and 85 for analytics.
    Report("Grinding stage", 100 - a);
}

void PointCounter::CountPaintStage(int allPoints, int paintedPoints) {
    const int a = paintedPoints == 0 ? 0 : Percentage(paintedPoints, allPoints);
    paintAdded_ = PointsOnLadder(paintLadder(), a);
    result += paintAdded_;
    // The paint count reports under the grinding event's name; dashboards rely on it.
    Report("Grinding stage", a);
}

void PointCounter::CountPointsName(std::u16string_view correct, std::u16string_view typed) {
    const int a = NameMatch(correct, typed);
    nameAdded_ = PointsOnLadder(nameLadder(), a);
    result += nameAdded_;
    Report("Typing stage", a);
}

void PointCounter::CountPin(std::u16string_view correct, std::u16string_view typed) {
    if (typed.size() < 2)
        return;
    const int m = MatchingPositions(correct, typed);
    if (m < 2)
        return;
    // Two to four matching positions add 2 points, five or six add 3, and seven or more add 4.
    // These go into the total only, with no share recorded for the stage.
    if (m <= 4)
        result += 2;
    else if (m <= 6)
        result += 3;
    else
        result += 4;
}

Result PointCounter::GetResult() const {
    // Both limits are inclusive from below. With limits of 5 and 10, a total of 4 is Bad, 5 is
    // Medium and 10 is Good. The medium limit is tested first, so it should not exceed the good
    // one.
    if (result < minPointsNededForMediumResult)
        return Result::Bad;
    if (result < minPointsNededForGoodResult)
        return Result::Medium;
    return Result::Good;
}

void PointCounter::Report(std::string_view eventName, int thousandths) {
    // Packs two numbers into one: the whole part is the completed-level count and the fraction is
    // the percentage in thousandths. Level count 7 with 85 percent gives 7.085, and 100 percent
    // adds 0.1, so the two never overlap.
    const float value =
        static_cast<float>(thousandths) * 0.001f + static_cast<float>(counter->CompletedLevels());
    analytics_->DesignEvent(eventName, value);
    engine().log().Info(fmt::format("Current amount of points {}", result));
}

}  // namespace teller
