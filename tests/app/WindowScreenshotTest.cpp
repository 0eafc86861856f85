// The real game binary in a window under a virtual X server: screenshots of each screen the
// player meets are written and show something drawn. Headless runs refuse screenshots.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "TestPaths.h"

namespace {

namespace fs = std::filesystem;

// The exit code stays -1 unless the command ran and exited by itself, so a test that expects 0 or
// 1 fails when the shell could not be started.
struct ProcessResult {
    int exitCode = -1;
    std::string output;  // standard output and error
};

// Runs one command through the shell and blocks until it ends. Both output streams land in one
// string, which the tests search for messages and print on failure.
ProcessResult RunShell(const std::string& command) {
    ProcessResult run;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    // A read of zero bytes means the child closed its end. Draining the pipe before pclose
    // matters: pclose waits for the child, and a child with more output than the pipe holds would
    // wait for a reader.
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        run.output.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status, not the exit code: on Linux an exit with 1 arrives as 256, and
    // WEXITSTATUS turns it back into 1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// For paths put on a shell command line, where single quotes keep spaces and dollar signs literal.
std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// `command -v` exits with 0 only when the shell finds the program; its output is discarded to keep
// the test log readable.
bool HaveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// The portrait phone screen the project's scripts give Xvfb.
std::string InWindow(const std::string& arguments) {
    // -a lets xvfb-run pick a free display number, so runs side by side do not collide. The screen
    // is 1080 wide, 1920 high and 24 bits deep.
    return "xvfb-run -a -s '-screen 0 1080x1920x24' " + Quoted(TELLER_BINARY) + " " + arguments;
}

// A uniquely named directory that lives as long as the object. An empty path() means it could not
// be made, so each test asserts on that before writing anything.
class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "teller-app-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the pattern is a modifiable
        // string; on failure path_ stays empty.
        if (mkdtemp(pattern.data()))
            path_ = pattern;
    }
    ~TempDir() {
        // With an error code remove_all reports failure without throwing a filesystem error, which
        // must not escape a destructor.
        std::error_code ignored;
        if (!path_.empty())
            fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void WriteFile(const fs::path& file, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the text is on file before
    // the game is started to read it.
    std::ofstream(file) << text;
}

// Pixels are four bytes each, row after row. An empty rgba marks a file that could not be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

Picture ReadPng(const fs::path& file) {
    Picture p;
    int channels = 0;
    // The final 4 asks for red, green, blue and alpha whatever the file holds, so the pixel loops
    // can step by four; `channels` only receives the file's own count.
    unsigned char* data = stbi_load(file.string().c_str(), &p.width, &p.height, &channels, 4);
    if (!data)
        return p;
    // The pixels are copied because stb owns its buffer, which is released on the next line. A
    // 1080 by 1920 picture takes 8,294,400 bytes.
    p.rgba.assign(data, data + static_cast<std::size_t>(p.width) * p.height * 4);
    stbi_image_free(data);
    return p;
}

int DistinctColors(const Picture& p) {
    std::set<unsigned> colors;
    // Alpha is left out and the other three bytes are packed into one number: 255, 128, 0 becomes
    // 0xFF8000. An empty picture has no colours.
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        colors.insert(p.rgba[i] << 16 | p.rgba[i + 1] << 8 | p.rgba[i + 2]);
    return static_cast<int>(colors.size());
}

// Share of the picture's pixels that are black: an undrawn frame reads back all black.
double BlackShare(const Picture& p) {
    std::size_t black = 0;
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4)
        if (p.rgba[i] == 0 && p.rgba[i + 1] == 0 && p.rgba[i + 2] == 0)
            ++black;
    // An empty picture counts as wholly black, which also avoids dividing by zero. With 25 black
    // pixels out of 100 the share is 0.25.
    return p.rgba.empty() ? 1.0 : static_cast<double>(black) / (p.rgba.size() / 4);
}

// Three runs of the game leave six pictures: one from the command-line flag, four from the first
// script and one from the second. The pictures are checked only after all runs have succeeded.
TEST(WindowScreenshotTest, EveryScreenOfARoundIsDrawn) {
    if (!HaveXvfb())
        GTEST_SKIP() << "xvfb-run is not installed";
    const TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    const fs::path shots = dir.path();
    // These paths go unquoted into play scripts, which the game reads itself; only command-line
    // paths pass through the shell and need Quoted.
    auto shot = [&](const char* name) { return (shots / name).string(); };

    // A fake ID every time: deny catches the criminal, then allow lets the next one through.
    WriteFile(dir.path() / "criminals.play",
              "set ClientBehaviour.chanceOfShowingFakeID = 1\n"
              "until scene == \"Game\"\n"
              "until StartUI.isUIEnabled == true\n"
              "screenshot " +
                  shot("start.png") +
                  "\n"
                  "tap StartUI.startButton\n"
                  "until IDCheckUI.isUIEnabled == true\n"
                  "screenshot " +
                  shot("client.png") +
                  "\n"
                  "tap IDCheckUI.denyButton\n"
                  "until CopsGrabCriminalUI.isUIEnabled == true\n"
                  "screenshot " +
                  shot("caught.png") +
                  "\n"
                  "tap CopsGrabCriminalUI.nextLevelButton\n"
                  "until IDCheckUI.isUIEnabled == true\n"
                  "tap IDCheckUI.allowButton\n"
                  "until MissedCriminalUI.isUIEnabled == true\n"
                  "screenshot " +
                  shot("missed.png") + "\n");
    // A genuine ID every time: deny turns an honest client away.
    WriteFile(dir.path() / "honest.play",
              "set ClientBehaviour.chanceOfShowingFakeID = 0\n"
              "tap StartUI.startButton\n"
              "until IDCheckUI.isUIEnabled == true\n"
              "tap IDCheckUI.denyButton\n"
              "until RefusedClientUI.isUIEnabled == true\n"
              "screenshot " +
                  shot("refused.png") + "\n");

    const std::vector<std::string> runs = {
        "--frames 5 --screenshot " + Quoted(shots / "boot.png"),
        "--play " + Quoted(dir.path() / "criminals.play"),
        "--play " + Quoted(dir.path() / "honest.play"),
    };
    for (std::size_t i = 0; i < runs.size(); ++i) {
        // Each run gets its own directory, data0 to data2, so nothing one run saves can change the
        // screens of the next.
        const fs::path data = dir.path() / ("data" + std::to_string(i));
        const ProcessResult run = RunShell(InWindow("--data-dir " + Quoted(data) + " " + runs[i]));
        ASSERT_EQ(run.exitCode, 0) << runs[i] << "\n" << run.output;
        // A zero exit code alone would not show that a window was opened, so the output is
        // searched as well.
        EXPECT_EQ(run.output.find("no window"), std::string::npos) << "fell back to headless:\n"
                                                                   << run.output;
    }

    const char* names[] = {"boot.png",   "start.png",  "client.png",
                           "caught.png", "missed.png", "refused.png"};
    // Pictures are kept in the order of `names`, so one index serves both in the comparison below.
    std::vector<Picture> pictures;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const Picture p = ReadPng(shots / name);
        // Stopping here keeps the two lists in step: no picture is skipped while later ones are
        // added.
        ASSERT_FALSE(p.rgba.empty()) << "unreadable or missing: " << stbi_failure_reason();
        EXPECT_GT(p.height, p.width) << "the window is portrait";
        EXPECT_LT(BlackShare(p), 0.5) << "mostly black: nothing was drawn";
        // Text and panels over the scene: far more than a cleared screen's one colour.
        EXPECT_GT(DistinctColors(p), 16);
        // Six pictures give 15 pairs to compare, each pair once.
        pictures.push_back(p);
    }
    // Each screen differs from the others: no shot repeats a stale frame.
    for (std::size_t a = 0; a < pictures.size(); ++a)
        for (std::size_t b = a + 1; b < pictures.size(); ++b)
            EXPECT_NE(pictures[a].rgba, pictures[b].rgba) << names[a] << " and " << names[b];
}

// Needs no X server, so unlike the test above it is never skipped.
TEST(WindowScreenshotTest, HeadlessRunsRefuseScreenshots) {
    const TempDir dir;
    ASSERT_FALSE(dir.path().empty());
    // The screenshot command stands on the script's second line, which is the line number the
    // expected message names.
    WriteFile(dir.path() / "shot.play",
              "wait 0.1\nscreenshot " + (dir.path() / "never.png").string() + "\n");
    struct Case {
        const char* what;
        std::string arguments;
        const char* message;
    };
    const Case cases[] = {
        {"flag", "--frames 3 --screenshot " + Quoted(dir.path() / "never.png"),
         "--screenshot needs a window"},
        {"play command", "--play " + Quoted(dir.path() / "shot.play"),
         "line 2: screenshot: this run draws nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The game is started directly, without InWindow, and both cases share one data directory.
        const ProcessResult run = RunShell(Quoted(TELLER_BINARY) + " --headless --data-dir " +
                                           Quoted(dir.path() / "data") + " " + c.arguments);
        // Exactly 1 is required, so a crash or a shell that did not start does not pass for a
        // refusal.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(dir.path() / "never.png"));
    }
}

}  // namespace
