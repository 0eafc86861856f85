#pragma once
// PointCounter: the running points of the current card and its grade.
//
// Each crafting stage reports two counts; the counter turns them into a whole percentage, adds
// the points its table (set in the scene) gives for it, reports the stage to analytics with the
// completed-level count plus k thousandths, and logs the new total.

#include <array>
#include <string_view>

#include "core/Result.h"
#include "platform/scene/Component.h"

namespace teller {

class AnalyticsService;
class LevelCounter;

class PointCounter : public Component {
public:
    TELLER_COMPONENT(PointCounter)

    void Construct(LevelCounter& counter, AnalyticsService& analytics);
    void Reflect(Fields& f) override;

    void CountGrindingStage(int partsMax, int partsLeft);
    void CountPaintStage(int allPoints, int paintedPoints);
    void CountPointsName(std::u16string_view correct, std::u16string_view typed);
    void CountPin(std::u16string_view correct, std::u16string_view typed);
    Result GetResult() const;
    void Reset();

    int points() const { return result; }
    // What each stage of the current card added, and the most it could have added: the reward
    // panel shows the player where the grade was lost.
    int grindingPoints() const { return grindingAdded_; }
    int paintPoints() const { return paintAdded_; }
    int namePoints() const { return nameAdded_; }
    int bestGrindingPoints() const;
    int bestPaintPoints() const;
    int bestNamePoints() const;

    // The whole percentage of part in whole, truncated; 0 for a whole that is not positive.
    static int Percentage(int part, int whole);
    // Typed positions, the last one included, that hold the name's character at that position.
    static int MatchingPositions(std::u16string_view correct, std::u16string_view typed);
    // The percentage of the name typed right. Every position of the name and every typed one is
    // compared, so a letter typed past the name's end counts against it like a wrong one.
    static int NameMatch(std::u16string_view correct, std::u16string_view typed);

    // A ladder of points by percentage: the first row whose upper bound (included) is not below
    // the percentage gives its points; above the last row nothing is added.
    struct LadderRow {
        int upTo;
        int points;
    };
    using Ladder = std::array<LadderRow, 4>;
    static int PointsOnLadder(const Ladder& ladder, int percentage);
    // The authored fields as ladders: by the percentage of pieces left, and of points painted.
    Ladder grindingLadder() const;
    Ladder paintLadder() const;
    // By the percentage of the name typed right.
    Ladder nameLadder() const;

private:
    void Report(std::string_view eventName, int thousandths);

    int result = 0;
    int minPointsNededForGoodResult = 0;
    int minPointsNededForMediumResult = 0;
    int g_pointsIfLessThan25 = 0;
    int g_pointsIfLessThan50 = 0;
    int g_pointsIfLessThan75 = 0;
    int g_pointsIfLessThan95 = 0;
    int p_pointsIfMoreThan90 = 0;
    int p_pointsIfMoreThan70 = 0;
    int p_pointsIfMoreThan45 = 0;
    int p_pointsIfMoreThan20 = 0;
    int n_pointsIf100 = 0;
    int n_pointsIf75 = 0;
    int n_pointsIf50 = 0;
    int n_pointsIf20 = 0;
    int grindingAdded_ = 0;
    int paintAdded_ = 0;
    int nameAdded_ = 0;
    LevelCounter* counter = nullptr;
    AnalyticsService* analytics_ = nullptr;
};

}  // namespace teller
