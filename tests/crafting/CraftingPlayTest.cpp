// The crafting chain played end to end by the game binary: what it logs and reports, and the
// design it hands on.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TestPaths.h"
#include "core/GameRun.h"

namespace teller::craftingtest {
namespace {

using idchecktest::AnalyticsRow;
using idchecktest::GameRun;

std::string Script(const std::string& name) {
    std::ifstream in(std::string(TELLER_TEST_DATA) + "/../play/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string ValueOf(const std::vector<std::string>& lines, const std::string& path) {
    for (const std::string& line : lines)
        if (line.starts_with(path + " = "))
            return line.substr(path.size() + 3);
    return "(not printed)";
}

// The points line comes after each count: grinding (once the grinding panel's button is
// pressed), then painting; the grinding and paint counts both report "Grinding stage".
TEST(CraftingPlay, EachCountLogsItsTotalAndTheBrushPaintsTheDesignHandedOn) {
    GameRun run;
    ASSERT_EQ(run.Play(Script("crafting_chain.play")), 0) << run.output;
    const std::vector<std::string> lines = Lines(run.output);
    std::vector<std::size_t> totals;
    std::size_t paintedAt = 0, textureAt = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].starts_with("Current amount of points "))
            totals.push_back(i);
        if (lines[i].starts_with("PaintStage.paintedPoints.count"))
            paintedAt = i;
        if (lines[i].starts_with("PaintSphere.texture"))
            textureAt = i;
    }
    ASSERT_EQ(totals.size(), 2u) << run.output;
    EXPECT_LT(totals[0], paintedAt);
    EXPECT_GT(totals[1], textureAt);
    EXPECT_EQ(ValueOf(lines, "PaintStage.usedTexture"), ValueOf(lines, "PaintSphere.texture"));
    EXPECT_NE(ValueOf(lines, "PaintStage.usedTexture"), "null");

    std::vector<AnalyticsRow> counts;
    for (const AnalyticsRow& r : run.Analytics())
        if (r.kind == "design" && r.name == "Grinding stage")
            counts.push_back(r);
    ASSERT_EQ(counts.size(), 2u);
    // Level 0: the value is the ground-away and the painted percentages in thousandths.
    EXPECT_GT(counts[0].value, 0.03);
    EXPECT_LT(counts[0].value, 0.1);
    EXPECT_GE(counts[1].value, 0.0705);
}

}  // namespace
}  // namespace teller::craftingtest
