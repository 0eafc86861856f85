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

TEST(WindowOption, ASizeOrAnErrorNamingTheFlag) {
    const Options plain = ParseOptions({});
    EXPECT_EQ(plain.windowWidth, 0) << "no size: the device fits the display";
    const Options o = ParseOptions({"--window", "720x1280"});
    EXPECT_EQ(o.windowWidth, 720);
    EXPECT_EQ(o.windowHeight, 1280);
    for (const char* bad : {"720", "720x", "x1280", "0x1280", "720x-5", "720x1280x2", "axb"}) {
        SCOPED_TRACE(bad);
        try {
            ParseOptions({"--window", bad});
            ADD_FAILURE() << "accepted";
        } catch (const OptionsError& e) {
            EXPECT_NE(std::string(e.what()).find("--window"), std::string::npos) << e.what();
        }
    }
    EXPECT_NE(std::string(Usage()).find("--window WxH"), std::string::npos);
}

}  // namespace
}  // namespace teller
