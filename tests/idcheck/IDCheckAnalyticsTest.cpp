/*
 * Plays scripted visits through a whole GameRun and checks the analytics rows that the run leaves
 * behind. Visit fills a script text with a chance, a decision and an ending, and the run must exit
 * with 0 before its rows are read. A table covers a genuine and a fake ID, each allowed and
 * denied, and a last test plays on into a second visit.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/GameRun.h"

namespace teller::idchecktest {
namespace {

// A chance of 0 or 1 leaves nothing to luck, and the decision completes a button's name: "allow"
// gives IDCheckUI.allowButton.
const char* const kVisit = R"(set ClientBehaviour.chanceOfShowingFakeID = %CHANCE%
tap StartUI.startButton
until IDCheckUI.isUIEnabled == true
tap IDCheckUI.%DECISION%Button
%END%
)";

std::string Visit(const std::string& chance, const std::string& decision, const std::string& end) {
    std::string s = kVisit;
    // Replaces the first occurrence only; a key that the text lacks makes replace throw
    // std::out_of_range.
    const auto put = [&s](const std::string& key, const std::string& value) {
        s.replace(s.find(key), key.size(), value);
    };
    put("%CHANCE%", chance);
    put("%DECISION%", decision);
    put("%END%", end);
    return s;
}

struct OutcomeCase {
    const char* what;
    std::string script;
    std::string designName;
    float designValue;  // single precision, as reported
};

class IDCheckAnalytics : public ::testing::TestWithParam<OutcomeCase> {};

// The start panel opens the level with an empty name, the visit with the level count, and each
// outcome reports once with its own name and fraction (level count 0 in a fresh data dir).
TEST_P(IDCheckAnalytics, ReportsTheVisitAndItsOutcome) {
    const OutcomeCase& c = GetParam();
    GameRun run;
    ASSERT_EQ(run.Play(c.script), 0) << run.output;
    const std::vector<AnalyticsRow> rows = run.Analytics();
    std::vector<const AnalyticsRow*> starts, designs;
    // Every row that is not a progression counts as a design, so a stray row of another kind fails
    // the size check below.
    for (const AnalyticsRow& r : rows)
        (r.kind == "progression" ? starts : designs).push_back(&r);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0]->status, starts[1]->status);
    // The panel's event and the stage's, in either order: both are made in the same step.
    std::vector<std::string> names{starts[0]->name, starts[1]->name};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "0"}));
    ASSERT_EQ(designs.size(), 1u) << c.what;
    EXPECT_EQ(designs[0]->name, c.designName) << c.what;
    // Narrowed before comparing, because 0.1 in double precision does not equal 0.1f.
    EXPECT_EQ(static_cast<float>(designs[0]->value), c.designValue) << c.what;
}

// Three outcomes wait for the screen they lead to; a genuine client let in waits for the ID panel
// to close and one second more.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, IDCheckAnalytics,
    ::testing::Values(
        OutcomeCase{"genuine allowed",
                    Visit("0", "allow", "until IDCheckUI.isUIEnabled == false\nwait 1"), "ID check",
                    0.1f},
        OutcomeCase{"genuine denied",
                    Visit("0", "deny", "until RefusedClientUI.isUIEnabled == true"), "ID check",
                    0.2f},
        OutcomeCase{"fake allowed",
                    Visit("1", "allow", "until MissedCriminalUI.isUIEnabled == true"), "ID check",
                    0.2f},
        OutcomeCase{"fake denied",
                    Visit("1", "deny", "until CopsGrabCriminalUI.isUIEnabled == true"),
                    "Cops grabbed criminal", 0.0f}));

TEST(IDCheckAnalytics, ARestartReportsTheSameLevelCountAgain) {
    GameRun run;
    ASSERT_EQ(run.Play(Visit("1", "deny",
                             "until CopsGrabCriminalUI.isUIEnabled == true\n"
                             "tap CopsGrabCriminalUI.nextLevelButton\n"
                             "until IDCheckUI.isUIEnabled == true")),
              0)
        << run.output;
    // Sorted, the expected names are one empty name from the start panel and a "0" for each of the
    // two visits.
    std::vector<std::string> names;
    for (const AnalyticsRow& r : run.Analytics())
        if (r.kind == "progression")
            names.push_back(r.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"", "0", "0"}));
}

}  // namespace
}  // namespace teller::idchecktest
