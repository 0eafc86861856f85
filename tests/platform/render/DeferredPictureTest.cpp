// Pictures decoded after their load: nothing ever reads one undecoded, a decode runs once, and a
// picture whose decoding fails is refused with the words of a failed load.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/TempAssets.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Texture.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/world/SceneManager.h"

namespace teller {
namespace {

// A 2 x 1 picture, red then blue, counting its decodes.
std::shared_ptr<Texture> RedBluePicture(std::atomic<int>& decodes) {
    // The size is given up front and the bytes come later: 2 x 1 pixels of four bytes each, so the
    // decode must return 8. The lambda holds the counter by reference, so the counter has to be
    // declared before the picture and outlive it.
    return Texture::Deferred(2, 1, [&decodes] {
        ++decodes;
        return std::vector<std::uint8_t>{255, 0, 0, 255, 0, 0, 255, 255};
    });
}

// Each case gets a new picture and a new counter, so its read is the first one and has to trigger
// the decode itself. The count goes from 0 to exactly 1, which also shows that asking for the size
// does not decode.
TEST(DeferredPicture, EveryWayOfReadingItSeesTheDecodedPixels) {
    struct Case {
        const char* read;
        std::function<Color(Texture&)> colorAtLeft;
    };
    const Case cases[] = {
        {"pixels",
         [](Texture& t) {
             // Scales the raw byte to the 0 to 1 range of the other reads: 255 / 255 gives 1.
             return Color{t.pixels()[0] / 255.0f, 0, 0, 1};
         }},
        {"GetPixel", [](Texture& t) { return t.GetPixel(0, 0); }},
        {"Sample", [](Texture& t) { return t.Sample(0, 0.5f); }},
        {"a copy", [](Texture& t) { return Texture(t).GetPixel(0, 0); }},
        {"replacing another with it",
         [](Texture& t) {
             // Starts at another size, 1 x 1, with pixels of its own, so the red read back can
             // only have come from the picture.
             Texture other(1, 1);
             other.ReplaceWith(t);
             return other.GetPixel(0, 0);
         }},
        {"SetPixel on its right",
         [](Texture& t) {
             // Writes the right pixel but reads the left one: a write that skipped the decode
             // would show here as a missing red or as a second decode.
             t.SetPixel(1, 0, Color::White());
             return t.GetPixel(0, 0);
         }},
        {"mutablePixels",
         [](Texture& t) {
             return Color{t.mutablePixels()[0] / 255.0f, 0, 0, 1};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.read);
        std::atomic<int> decodes = 0;
        const auto picture = RedBluePicture(decodes);
        EXPECT_EQ(picture->width(), 2);
        EXPECT_EQ(picture->height(), 1);
        EXPECT_FALSE(picture->isDecoded()) << "the size is known before the decode";
        EXPECT_EQ(decodes, 0);
        EXPECT_NEAR(c.colorAtLeft(*picture).r, 1, 1e-6) << "red, not transparent black";
        EXPECT_EQ(decodes, 1);
    }
}

// Four threads race for the first read. One that arrives while another is decoding must still get
// the finished pixels, so the test counts the reds seen as well as the decodes. Both counters are
// atomic because the lambdas run on several threads.
TEST(DeferredPicture, ReadByManyThreadsAtOnceIsDecodedOnce) {
    std::atomic<int> decodes = 0;
    const auto picture = RedBluePicture(decodes);
    std::atomic<int> red = 0;
    std::vector<std::thread> readers;
    for (int i = 0; i < 4; ++i)
        readers.emplace_back([&] {
            if (picture->GetPixel(0, 0).r > 0.99f)
                ++red;
        });
    // Both totals are final only once all the readers have been joined.
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(decodes, 1);
    EXPECT_EQ(red, 4);
}

// Plain reads do not throw when the decode fails: they see zeroed pixels of the promised size.
// Decode is the call that passes the error on.
TEST(DeferredPicture, AFailedDecodeLeavesItTransparentAndDecodeTellsWhy) {
    const auto picture = Texture::Deferred(3, 2, []() -> std::vector<std::uint8_t> {
        throw std::runtime_error("cannot decode the image (bad zlib)");
    });
    // 3 x 2 pixels of four bytes make 24, so code that trusts the size stays inside the buffer.
    EXPECT_EQ(picture->pixels().size(), 3u * 2u * 4u);
    // The last pixel of the 3 x 2 picture, to reach the far end of the buffer.
    EXPECT_EQ(picture->GetPixel(2, 1).a, 0);
    // Decode is called twice because the error must come back on each call, not just on the first,
    // and after the reads above have already met it.
    for (int i = 0; i < 2; ++i) {
        try {
            picture->Decode();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot decode the image (bad zlib)");
        }
    }
}

// A PNG whose header is sound and whose pixel data is cut short: only its decoding fails.
void WriteCutPng(const std::filesystem::path& file) {
    PixelImage image{64, 64, std::vector<std::uint8_t>(64 * 64 * 4)};
    // Gives varied bytes from 0 to 250 rather than a flat image: the first three are 0, 138 and
    // 25.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<std::uint8_t>(i * 7919 % 251);
    // A failed ASSERT leaves this helper alone, and needs it to return void; the SetUp that called
    // it carries on.
    ASSERT_TRUE(WritePng(file.string(), image));
    // A PNG keeps its size in the header at the very front, so cutting off the second half leaves
    // the size readable and the pixel data incomplete.
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
}

class DeferredPictureFiles : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(temp.root().dir / "textures");
        ASSERT_TRUE(WritePng((temp.root().dir / "textures/good.png").string(),
                             PixelImage{1, 1, {10, 20, 30, 255}}));
        WriteCutPng(temp.root().dir / "textures/cut.png");
        temp.Write("textures/notes.png", "not a picture at all");
        temp.Write("scenes/Cut.scene.json", R"({"objects": []})");
        RegisterRenderAssets(scenes.assets());
        engine.log().SetStderr(false);
    }
    // The order of these members matters: the scene manager is built from the engine and the
    // temporary folder, so both come before it. Destruction runs backwards, so the engine is gone
    // before the folder's owner.
    datatest::TempAssets temp;
    Engine engine;
    SceneManager& scenes = engine.EmplaceSystem<SceneManager>(engine, temp.root());
};

TEST_F(DeferredPictureFiles, AFileThatIsNoPictureIsRefusedAtItsLoadAsBefore) {
    try {
        scenes.assets().Load<Texture>("textures/notes.png");
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(std::string(e.what()).rfind("cannot load asset \"textures/notes.png\": ", 0), 0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("cannot decode the image"), std::string::npos);
    }
}

// The library's decoding threads and the main thread reach for the same pictures at once: each
// is decoded once, and every reader sees its own pixels, hurried or not.
TEST_F(DeferredPictureFiles, PicturesReadWhileTheDecodingThreadsTakeThemShowTheirPixels) {
    // The red values are ten times the index, so the highest is 23 * 10 = 230 and still fits in a
    // byte.
    constexpr int kPictures = 24;
    for (int i = 0; i < kPictures; ++i) {
        PixelImage image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 255)};
        for (std::size_t red = 0; red < image.rgba.size(); red += 4)
            image.rgba[red] = static_cast<std::uint8_t>(i * 10);
        ASSERT_TRUE(WritePng(
            (temp.root().dir / "textures" / ("p" + std::to_string(i) + ".png")).string(), image));
    }
    std::vector<Asset<Texture>> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(
            scenes.assets().Load<Texture>("textures/p" + std::to_string(i) + ".png"));
    // Asks for the odd-numbered pictures from the last down, 23, 21 and so on to 1, while the loop
    // below reads from 0 up, so the two meet from opposite ends.
    for (int i = kPictures - 1; i >= 0; i -= 2)
        pictures[i]->DecodeSoon();
    for (int i = 0; i < kPictures; ++i)
        EXPECT_NEAR(pictures[i]->GetPixel(0, 0).r, i * 10 / 255.0f, 1e-6) << "picture " << i;
    // Waits for the remaining decodes for about five seconds at least before giving up, as each of
    // the 5000 turns sleeps for a millisecond.
    for (int i = 0; i < 5000 && scenes.assets().deferredCount() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Decoding failures surface at the end of a frame, so one has to run before an empty
    // firstFailure means anything.
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(scenes.firstFailure(), "");
}

// A PNG whose header is sound fails only when decoded: each way of reading it still refuses it
// with the words of a failed load.
TEST_F(DeferredPictureFiles, ACutPictureIsRefusedByTheDataCheckAReloadAndTheScenes) {
    AssetLibrary& assets = scenes.assets();
    const std::string start = "cannot load asset \"textures/cut.png\": ";
    const auto expectRefusal = [&](const std::string& error) {
        EXPECT_EQ(error.rfind(start, 0), 0u) << error;
        EXPECT_NE(error.find("cannot decode the image"), std::string::npos) << error;
    };
    // The data check waits for the decoding.
    std::string checked = "(no error)";
    try {
        // The load alone would not throw here, since the header is sound; the error comes out once
        // the decoding has been waited for.
        assets.ReadAndFinish([&] { assets.Load<Texture>("textures/cut.png"); });
    } catch (const std::exception& e) {
        checked = e.what();
    }
    expectRefusal(checked);
    engine.Frame(1 / 60.0f);
    EXPECT_EQ(scenes.firstFailure(), "") << "reported once, by the check";

    // A reload with a cut file keeps the picture it had.
    const auto good = assets.Load<Texture>("textures/good.png");
    // The good picture is already loaded when its file is overwritten, so the handle must go on
    // showing the old green of 20 / 255 after the reload throws.
    std::filesystem::copy_file(temp.root().dir / "textures/cut.png",
                               temp.root().dir / "textures/good.png",
                               std::filesystem::copy_options::overwrite_existing);
    std::string reloaded = "(no error)";
    try {
        assets.Reload("textures/good.png");
    } catch (const std::exception& e) {
        reloaded = e.what();
    }
    EXPECT_NE(reloaded.find("cannot decode the image"), std::string::npos) << reloaded;
    EXPECT_NEAR(good->GetPixel(0, 0).g, 20 / 255.0f, 1e-6);

    // A scene's read leaves it to the decoding threads; the game hears of it at the end of a
    // frame, and stops on it.
    std::filesystem::copy_file(temp.root().dir / "textures/cut.png",
                               temp.root().dir / "textures/cut2.png");
    const auto cut = assets.Load<Texture>("textures/cut2.png");
    // Each turn runs a frame, where a failure can be reported, then gives the decoding threads a
    // millisecond. It stops at the first report.
    for (int i = 0; i < 5000 && scenes.firstFailure().empty(); ++i) {
        engine.Frame(1 / 60.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string reported = scenes.firstFailure();
    EXPECT_EQ(reported.rfind("cannot load asset \"textures/cut2.png\": ", 0), 0u) << reported;
    EXPECT_NE(reported.find("cannot decode the image"), std::string::npos) << reported;
    EXPECT_EQ(cut->GetPixel(0, 0).a, 0) << "never a half-decoded picture";
}

}  // namespace
}  // namespace teller
