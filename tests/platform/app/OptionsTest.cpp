#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/Options.h"

namespace teller {
namespace {

TEST(ShellOptions, AFirstSceneAndTheFrameRateOverlay) {
    const Options plain = ParseOptions({});
    EXPECT_FALSE(plain.scene);
    EXPECT_FALSE(plain.fps);
    const Options o = ParseOptions({"--scene", "ShellLevel2", "--fps", "--headless"});
    EXPECT_EQ(o.scene, "ShellLevel2");
    EXPECT_TRUE(o.fps);
    EXPECT_TRUE(o.headless);
    EXPECT_THROW(ParseOptions({"--scene"}), OptionsError);
    const std::string usage = Usage();
    EXPECT_NE(usage.find("--scene NAME"), std::string::npos);
    EXPECT_NE(usage.find("--fps"), std::string::npos);
}

}  // namespace
}  // namespace teller
