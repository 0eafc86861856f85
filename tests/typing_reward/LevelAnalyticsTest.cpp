// The level scripts of tests/play run headless, and the analytics each leaves behind: the level
// starts under the old count and ends under the new one, complete with its grade's design event,
// or failed with none.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "core/GameRun.h"

namespace teller {
namespace {

using idchecktest::AnalyticsRow;

std::string Script(const std::string& name) {
    std::ifstream in(std::filesystem::path(TELLER_TEST_DATA) / ".." / "play" / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LevelAnalytics, EachLevelEndsUnderTheNewCountWithItsGrade) {
    const struct {
        const char* script;
        const char* status;
        const char* grade;  // empty: no grade event
    } cases[] = {
        {"level_good.play", "complete", "Good"},
        {"level_medium.play", "complete", "Medium"},
        {"level_bad.play", "complete", "Bad"},
        {"wrong_pin.play", "fail", ""},
    };
    for (const auto& c : cases) {
        idchecktest::GameRun run;
        ASSERT_EQ(run.Play(Script(c.script)), 0) << c.script << "\n" << run.output;
        std::vector<std::string> ends, grades;
        bool startedUnderZero = false;
        for (const AnalyticsRow& r : run.Analytics()) {
            if (r.kind == "progression" && r.status == "start")
                startedUnderZero |= r.name == "0";
            else if (r.kind == "progression")
                ends.push_back(r.status + " " + r.name);
            else if (r.name == "Good" || r.name == "Medium" || r.name == "Bad")
                grades.push_back(r.name + " " + std::to_string(r.value));
        }
        EXPECT_TRUE(startedUnderZero) << c.script;
        EXPECT_EQ(ends, std::vector<std::string>{std::string(c.status) + " 1"}) << c.script;
        const std::vector<std::string> expected =
            *c.grade ? std::vector<std::string>{std::string(c.grade) + " 1.000000"}
                     : std::vector<std::string>{};
        EXPECT_EQ(grades, expected) << c.script;
    }
}

}  // namespace
}  // namespace teller
