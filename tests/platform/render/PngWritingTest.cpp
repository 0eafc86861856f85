#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <csignal>
#include <filesystem>
#include <string>

#include "platform/render/PixelImage.h"

namespace teller {
namespace {

// A picture large enough that its PNG does not fit in one buffered write.
PixelImage NoisyPicture() {
    PixelImage image{256, 256, std::vector<std::uint8_t>(256 * 256 * 4)};
    unsigned x = 12345;
    for (auto& byte : image.rgba)
        byte = static_cast<std::uint8_t>((x = x * 1103515245u + 12345u) >> 16);
    return image;
}

TEST(PngWriting, AWriteThatFailsIsReportedAndLeavesNoCutOffFile) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("teller_png_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    struct Case {
        const char* what;
        std::string path;
        const char* reason;  // in the message; nullptr: the write succeeds
    };
    const Case cases[] = {
        {"a folder that is there", (dir / "shot.png").string(), nullptr},
        {"a folder that is not", (dir / "missing" / "shot.png").string(), "No such file"},
        // Opens fine and takes no byte: a full disk.
        {"a disk that is full", "/dev/full", "No space left"},
    };
    const PixelImage picture = NoisyPicture();
    for (const Case& c : cases) {
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path))
            continue;
        std::string error;
        const bool written = WritePng(c.path, picture, &error);
        EXPECT_EQ(written, c.reason == nullptr) << c.what << ": " << error;
        if (c.reason) {
            EXPECT_NE(error.find(c.path), std::string::npos) << c.what << ": " << error;
            EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        } else {
            EXPECT_GT(std::filesystem::file_size(c.path), 1000u) << c.what;
        }
    }
    EXPECT_TRUE(std::filesystem::exists("/dev/full")) << "a failed write removes files only";

    // Cut off half-way (a file size limit, in a child so that nothing else meets it): the file
    // that was begun goes again.
    const auto cut = dir / "cut.png";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        _exit(WritePng(cut.string(), picture) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a cut-off write was reported";
    EXPECT_FALSE(std::filesystem::exists(cut)) << "the cut-off file stays";
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace teller
