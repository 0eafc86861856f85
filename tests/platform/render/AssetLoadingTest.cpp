/*
 * Loads materials, meshes, textures and fonts, first from JSON in memory and then from small trees
 * written to the temporary directory, and checks both the results and the wording of errors.
 * ErrorOf turns an exception into text, so a table of bad inputs can be compared with the messages
 * they must give. The loaders are called directly in the earlier tests; the RenderAssets test goes
 * through an AssetLibrary, where paths start at the asset root. The texture tests at the end check
 * sampling and size limits on pixels made in code.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/MeshLoader.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderAssets.h"
#include "platform/render/Texture.h"
#include "platform/scene/AssetLibrary.h"

namespace teller {
namespace {

using nlohmann::json;

// A load that succeeds returns a text too, so a missing error shows up as a failed comparison that
// prints "(no error)" and does not pass unnoticed.
std::string ErrorOf(const std::function<void()>& load) {
    try {
        load();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(MaterialLoading, ReadsEveryField) {
    const auto m = LoadMaterial(json::parse(R"({"color": "#FF8000", "opacity": 0.5, "lit": false,
        "doubleSided": true, "texture": "builtin:dot"})"),
                                "materials/glass.json");
    EXPECT_NEAR(m->color.r, 1, 1e-6);
    // The two hex digits 80 are 128, so green is 128/255, about 0.502 and not exactly one half.
    EXPECT_NEAR(m->color.g, 128 / 255.0f, 1e-6);
    EXPECT_NEAR(m->color.b, 0, 1e-6);
    EXPECT_FLOAT_EQ(m->opacity, 0.5f);
    EXPECT_FALSE(m->lit);
    EXPECT_TRUE(m->doubleSided);
    ASSERT_TRUE(m->texture);
    EXPECT_EQ(m->texture.path, "builtin:dot");
    EXPECT_TRUE(m->blended()) << "half opacity blends";
    // The colour may also be a list of three numbers. With no opacity given the material is
    // opaque, so it does not blend.
    EXPECT_FALSE(LoadMaterial(json::parse(R"({"color": [0.2, 0.4, 0.6]})"), "m.json")->blended());
}

TEST(MaterialLoading, ErrorsNameTheFileAndTheField) {
    struct Case {
        const char* json;
        // The name that must stand between the file and the reason; for a misspelt field it is the
        // misspelling itself.
        const char* field;
        // A fragment of the reason, short enough to leave the rest of the wording free.
        const char* reason;
    };
    const Case cases[] = {
        {R"({"color": "#12345"})", "color", "#RRGGBB"},
        {R"({"color": [1, 0]})", "color", "expected"},
        {R"({"opacity": 1.5})", "opacity", "0 to 1"},
        {R"({"opacity": "half"})", "opacity", "number"},
        {R"({"lit": 1})", "lit", "true or false"},
        {R"({"texture": ""})", "texture", "path"},
        {R"({"texture": "builtin:nothing"})", "texture", "built-in"},
        {R"({"texture": "missing.png"})", "texture", "missing.png"},
        {R"({"colour": [1, 1, 1]})", "colour", "unknown field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string error =
            ErrorOf([&] { LoadMaterial(json::parse(c.json), "materials/card.json"); });
        // The message must begin with the file, since search position 0 is the only one allowed.
        EXPECT_EQ(error.rfind("materials/card.json: ", 0), 0u) << error;
        // The colons on both sides make sure that the name stands as the field of the message.
        // "color" somewhere in the reason would not do.
        EXPECT_NE(error.find(std::string(": ") + c.field + ": "), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // With no object there is no field to name, so this message has two parts only and is compared
    // whole.
    EXPECT_EQ(ErrorOf([] { LoadMaterial(json::parse("[1, 2]"), "materials/card.json"); }),
              "materials/card.json: a material is a JSON object");
}

// A material loaded from a file of its own finds its texture relative to that file's directory,
// not to the working directory of the test.
TEST(MaterialLoading, TexturesLoadBesideTheMaterialFile) {
    // The process number keeps test processes that run side by side out of each other's
    // directories.
    const auto dir =
        std::filesystem::temp_directory_path() / ("teller_material_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "textures");
    // A 2 x 2 picture: red, green on the top row; blue, white underneath.
    PixelImage image{2, 2, {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255}};
    ASSERT_TRUE(WritePng((dir / "textures" / "card.png").string(), image));
    // The stream is a temporary, so it is closed at the end of this statement and the text is on
    // disk before the material is loaded.
    std::ofstream(dir / "card.json") << R"({"texture": "textures/card.png"})";

    const auto m = LoadMaterialFile((dir / "card.json").string());
    ASSERT_TRUE(m->texture);
    const Texture& t = *m->texture;
    ASSERT_EQ(t.width(), 2);
    // Rows run from the bottom up in a texture.
    EXPECT_EQ(t.GetPixel(0, 0), (Color{0, 0, 1, 1}));
    // The picture's top right pixel is green and lands at (1, 1), while the blue one below red
    // lands at (0, 0). Loading without the flip would give red at (0, 0) and white at (1, 1).
    EXPECT_EQ(t.GetPixel(1, 1), (Color{0, 1, 0, 1}));

    const std::string error = ErrorOf([&] { LoadMaterialFile((dir / "nothing.json").string()); });
    EXPECT_NE(error.find("nothing.json"), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(MeshLoading, BuildsPrimitivesAndMergesParts) {
    const auto single =
        LoadMesh(json::parse(R"({"primitive": "box", "size": [2, 1, 1]})"), "box.json");
    // Six faces of two triangles with three corners each make 36 indices.
    EXPECT_EQ(single->indices.size(), 36u);
    // Each part is rotated and moved before it is merged, so the bounds of the whole tell whether
    // that happened. The capsule of height 1 centred at 0.5 reaches from 0 to 1, and the sphere
    // lies above it.
    const auto figure = LoadMesh(json::parse(R"({"parts": [
        {"primitive": "capsule", "radius": 0.25, "height": 1, "position": [0, 0.5, 0]},
        {"primitive": "sphere", "radius": 0.2, "position": [0, 1.2, 0], "subdivisions": 0},
        {"primitive": "cylinder", "bottomRadius": 0.1, "topRadius": 0, "height": 0.3,
         "rotation": [90, 0, 0], "position": [0, 1.2, 0.3]}]})"),
                                 "figure.json");
    const Bounds b = figure->bounds();
    EXPECT_NEAR(b.min.y, 0, 1e-4);
    // At 0 subdivisions the sphere is a bare icosahedron, so its top is about 1.2 + 0.17 = 1.37
    // and not 1.4.
    EXPECT_NEAR(b.max.y, 1.2f + 0.2f * 0.8507f, 1e-3f)
        << "an icosahedron's top edge lies at 0.85 of its radius";
    // The cone is 0.3 high and centred at z 0.3, so its tip lies at 0.3 + 0.15 = 0.45. Turned the
    // other way, its wide end would be there.
    EXPECT_NEAR(b.max.z, 0.45f, 0.02f) << "the rotated cone points along +z";
}

// Where a mesh has parts, the field is given with its index, counted from 0: the sphere without a
// radius is `parts[1].radius`. Among the segment counts, -4294967290 is 6 - 2^32, so cut to 32
// bits it would also pass as 6.
TEST(MeshLoading, ErrorsNameTheFileAndTheFieldPath) {
    struct Case {
        const char* json;
        // The field path and the start of the reason, sought as one piece so that the reason
        // cannot belong to another field.
        const char* where;
    };
    const Case cases[] = {
        {R"({"primitive": "teapot"})", "primitive: unknown primitive"},
        {R"({"primitive": "box"})", "size: missing"},
        {R"({"primitive": "box", "size": [1, 1]})", "size: expected an array of 3"},
        {R"({"primitive": "sphere", "radius": -1})", "radius: must be above 0"},
        {R"({"primitive": "capsule", "radius": 0.5, "height": 0.5})", "height: a capsule"},
        {R"({"primitive": "cylinder", "radius": 1, "height": 1, "segments": 2})",
         "segments: expected a whole number from 3 to 256"},
        // Counts are bounded, and checked before they are narrowed (2^32 + 6 once read as 6).
        {R"({"primitive": "cylinder", "radius": 1, "height": 1, "segments": 100000000})",
         "segments: expected a whole number from 3 to 256"},
        {R"({"primitive": "cylinder", "radius": 1, "height": 1, "segments": 4294967302})",
         "segments: expected a whole number from 3 to 256"},
        {R"({"primitive": "cylinder", "radius": 1, "height": 1, "segments": -4294967290})",
         "segments: expected a whole number from 3 to 256"},
        {R"({"primitive": "sphere", "radius": 1, "subdivisions": 7})",
         "subdivisions: expected a whole number from 0 to 6"},
        {R"({"primitive": "plane", "size": [1, 1], "subdivisions": 100000})",
         "subdivisions: expected a whole number from 1 to 256"},
        {R"({"primitive": "roundedBox", "size": [1, 1, 1], "radius": 0.1, "segments": 1e9})",
         "segments: expected a whole number from 1 to 32"},
        {R"({"primitive": "box", "size": [1, 1, 1], "colour": 1})", "colour: unknown field"},
        {R"({"parts": [{"primitive": "box", "size": [1, 1, 1]}, {"primitive": "sphere"}]})",
         "parts[1].radius: missing"},
        {R"({"parts": []})", "parts: expected a list"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string error =
            ErrorOf([&] { LoadMesh(json::parse(c.json), "meshes/desk.json"); });
        EXPECT_EQ(error.rfind("meshes/desk.json: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

// An asset tree on disk: a texture, a material naming it from the root, a mesh and a font.
TEST(RenderAssets, LoadThroughTheAssetLibraryWithPathsUnderTheRoot) {
    const auto root =
        std::filesystem::temp_directory_path() / ("teller_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "textures");
    std::filesystem::create_directories(root / "materials");
    std::filesystem::create_directories(root / "meshes");
    std::filesystem::create_directories(root / "fonts");
    // One pixel with three different channels is enough to recognise the texture again and to
    // notice swapped colours.
    ASSERT_TRUE(
        WritePng((root / "textures/dot.png").string(), PixelImage{1, 1, {10, 20, 30, 255}}));
    // The path is written from the asset root. Seen from the materials directory there is no such
    // file, so a lookup beside the material would fail.
    std::ofstream(root / "materials/card.json")
        << R"({"texture": "textures/dot.png", "lit": false})";
    std::ofstream(root / "materials/glow.json")
        << R"({"texture": "builtin:circle", "transparent": true})";
    // The two faulty files sit in the tree from the start; they must not disturb the loading of
    // the others and only fail when they are asked for.
    std::ofstream(root / "materials/broken.json") << R"({"texture": "textures/none.png"})";
    std::ofstream(root / "meshes/desk.json") << R"({"primitive": "box", "size": [2, 1, 1]})";
    std::ofstream(root / "meshes/bad.json") << R"({"primitive": "box", "size": [2, 1]})";
    // The font is copied into the tree because the library is asked for it by a path under its
    // root.
    std::filesystem::copy_file(FindFontFile("DejaVuSans.ttf"), root / "fonts/Sans.ttf");

    AssetLibrary assets(AssetRoot::At(root));
    // The library has to know these asset types before the first Load below.
    RegisterRenderAssets(assets);
    const auto card = assets.Load<Material>("materials/card.json");
    ASSERT_TRUE(card->texture);
    EXPECT_EQ(card->texture.path, "textures/dot.png");
    // Comparing the pointers, not the pixels, shows that the material and a direct request share
    // one texture; a second copy would have equal pixels.
    EXPECT_EQ(card->texture.Get(), assets.Load<Texture>("textures/dot.png").Get())
        << "loaded once, shared";
    EXPECT_EQ(card->texture->GetPixel(0, 0), (Color{10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1}));
    // A built-in texture has no file in the tree, so its width of 64 shows that the name was not
    // taken for a path.
    EXPECT_EQ(assets.Load<Material>("materials/glow.json")->texture->width(), 64);
    EXPECT_EQ(assets.Load<Mesh>("meshes/desk.json")->indices.size(), 36u);
    EXPECT_GT(assets.Load<Font>("fonts/Sans.ttf")->GetGlyph(U'W').advance, 0);

    const std::string missing = ErrorOf([&] { assets.Load<Material>("materials/broken.json"); });
    // The failure of the inner load is passed on with the material and its field in front, so the
    // message leads from the file that asked to the file that is missing.
    EXPECT_NE(missing.find("materials/broken.json: texture: "), std::string::npos) << missing;
    EXPECT_NE(missing.find("textures/none.png"), std::string::npos) << missing;
    const std::string bad = ErrorOf([&] { assets.Load<Mesh>("meshes/bad.json"); });
    EXPECT_NE(bad.find("meshes/bad.json: size: expected an array of 3"), std::string::npos) << bad;
    std::filesystem::remove_all(root);
}

// The two texels have their centres at 0.25 and 0.75 across. Halfway between them black and white
// mix to 0.5, and beyond the centres the edge colour is held: wrapping round would give 0.5 at 0
// and at 1 too.
TEST(TextureTest, SamplesBilinearlyAndTracksChanges) {
    auto t = Texture::Create(2, 1, Color::Black());
    const auto before = t->version();
    t->SetPixel(1, 0, Color::White());
    // Pixels are written first and announced afterwards, so one new version can cover many writes.
    t->MarkChanged();
    EXPECT_GT(t->version(), before);
    EXPECT_NEAR(t->Sample(0.5f, 0.5f).r, 0.5f, 0.01f);
    EXPECT_NEAR(t->Sample(0, 0.5f).r, 0, 0.01f);
    EXPECT_NEAR(t->Sample(1, 0.5f).r, 1, 0.01f);
    // Four pixels of four bytes need 16 bytes; 3 are refused.
    EXPECT_THROW(Texture(2, 2, std::vector<std::uint8_t>(3)), std::invalid_argument);
    const std::string error = ErrorOf([] { LoadTexture("no/such/picture.png"); });
    EXPECT_NE(error.find("no/such/picture.png"), std::string::npos);
}

// SampleGrid must agree to the byte with calling Sample for each target pixel and rounding,
// whether the picture is enlarged, shrunk or kept at its size. Sample therefore serves as the
// reference, and a change to either of them has to keep the two in step.
TEST(TextureTest, AGridSampledAtOnceHoldsTheBytesOfSamplingEachTexel) {
    // A picture with every byte different enough that a wrong tap or weight shows.
    auto picture = std::make_shared<Texture>(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            picture->SetPixel(
                x, y,
                {x / 6.0f, y / 4.0f, ((x * 3 + y * 5) % 11) / 10.0f, ((x + y) % 2) ? 1.0f : 0.3f});
    // Rounds to the nearest byte, after clamping so that a value slightly outside 0 to 1 cannot
    // wrap round when narrowed.
    const auto toByte = [](float v) {
        return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    struct GridCase {
        const char* name;
        int width, height;
    };
    const GridCase cases[] = {
        {"larger", 16, 11},  {"the same size", 7, 5},      {"smaller", 3, 2},
        {"one texel", 1, 1}, {"stretched one way", 40, 2},
    };
    for (const GridCase& c : cases) {
        const std::vector<std::uint8_t> grid = picture->SampleGrid(c.width, c.height);
        // The loop below indexes up to the last pixel, so a wrong size has to stop the test here.
        ASSERT_EQ(grid.size(), static_cast<std::size_t>(c.width * c.height * 4)) << c.name;
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x) {
                // Samples are taken at the centres of the target pixels: for a width of 3 they lie
                // at 1/6, 1/2 and 5/6.
                const Color s = picture->Sample((static_cast<float>(x) + 0.5f) / c.width,
                                                (static_cast<float>(y) + 0.5f) / c.height);
                // Pixels are stored row after row with four bytes each; in the 16 wide grid, pixel
                // (2, 1) starts at byte (16 + 2) * 4 = 72.
                const std::uint8_t* g = &grid[(static_cast<std::size_t>(y) * c.width + x) * 4];
                // Adds one for a pixel with a wrong channel, however many are wrong, so a bad grid
                // gives one failure with a count and not hundreds.
                wrong += g[0] != toByte(s.r) || g[1] != toByte(s.g) || g[2] != toByte(s.b) ||
                         g[3] != toByte(s.a);
            }
        EXPECT_EQ(wrong, 0) << c.name;
    }
    EXPECT_THROW(picture->SampleGrid(0, 4), std::invalid_argument);
}

TEST(TextureTest, AnImageTooLargeIsRefusedFromItsHeaderBeforeDecoding) {
    // A PNG header that announces 12,000 x 12,000 pixels (550 MB decoded) and holds nothing else.
    const std::vector<std::uint8_t> header = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00,
                                              0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
                                              0x2e, 0xe0, 0x00, 0x00, 0x2e, 0xe0, 0x08, 0x06, 0x00,
                                              0x00, 0x00, 0x51, 0x45, 0x8c, 0xf1};
    // The data ends after the header, so a decoder that went on to the pixels would report
    // something else. The exact text about the size shows that the limit is checked first.
    EXPECT_EQ(ErrorOf([&] { DecodeImage(header); }),
              "the image is 12000 x 12000 pixels; at most 4096 x 4096 are read");
}

}  // namespace
}  // namespace teller
