// What a scene read ahead will draw of its text meshes: they have no mesh until they are enabled,
// so the renderer's warm-up learns of them here, with the material and atlas their first frame
// draws with.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/Font.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/TextMesh.h"
#include "platform/scene/GameObject.h"

namespace teller {
namespace {

const std::shared_ptr<Font>& AheadFace() {
    static const std::shared_ptr<Font> font = LoadFont(FindFontFile("DejaVuSans.ttf"));
    return font;
}

struct ReadScene {
    std::vector<std::unique_ptr<GameObject>> roots;
    TextMesh* text = nullptr;
    ReadScene() {
        roots.push_back(std::make_unique<GameObject>("Sign"));
        text = &roots.back()->AddComponent<TextMesh>();
        text->text = "Hi \xE2\x9C\x93";  // a tick: not in the face's first bake
        text->color = {1, 0.5f, 0, 1};
    }
    RenderList Gather() {
        RenderList out;
        out.hasCamera = true;
        GatherTextAhead(roots, *AheadFace(), out);
        return out;
    }
};

TEST(TextAhead, AnEnabledTextIsDrawnAsItsFirstFrameWillDrawIt) {
    ReadScene scene;
    const RenderList out = scene.Gather();
    ASSERT_EQ(out.blended.size(), 1u);
    const MeshDraw& d = out.blended[0].mesh;
    ASSERT_TRUE(d.mesh && d.material);
    EXPECT_EQ(d.mesh->indices.size(), 3u * 6u) << "a quad for each glyph that shows";
    EXPECT_TRUE(d.material->distanceField);
    EXPECT_TRUE(d.material->blended());
    EXPECT_FALSE(d.material->lit);
    EXPECT_EQ(d.material->color, (Color{1, 0.5f, 0, 1}));
    // The renderer's default face; laid out now, so the tick is in the atlas the frame samples.
    EXPECT_EQ(d.material->texture.Get(), AheadFace()->atlas().get());
    EXPECT_FALSE(d.castShadows);
    EXPECT_TRUE(out.opaque.empty());

    // Its first frame draws with the same material (the face given to the text, as a scene's
    // text has the renderer's).
    scene.text->font = Asset<Font>::Of(AheadFace());
    scene.text->Rebuild();
    const MeshRenderer* renderer = scene.roots[0]->GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->material);
    EXPECT_EQ(renderer->material->texture.Get(), d.material->texture.Get());
    EXPECT_EQ(renderer->material->color, d.material->color);
    EXPECT_EQ(renderer->material->distanceField, d.material->distanceField);
    EXPECT_EQ(renderer->material->lit, d.material->lit);

    // A face of its own.
    const std::shared_ptr<Font> own = LoadFont(FindFontFile("DejaVuSans.ttf"));
    scene.text->font = Asset<Font>::Of(own);
    const RenderList withOwn = scene.Gather();
    ASSERT_EQ(withOwn.blended.size(), 1u);
    EXPECT_EQ(withOwn.blended[0].mesh.material->texture.Get(), own->atlas().get());
}

TEST(TextAhead, AnAuthoredMaterialIsTintedAsTheTextTintsIt) {
    ReadScene scene;
    auto lit = std::make_shared<Material>();
    lit->color = {0.5f, 1, 1, 1};
    lit->lit = true;
    scene.roots[0]->AddComponent<MeshRenderer>().material = Asset<Material>::Of(lit);
    const RenderList out = scene.Gather();
    ASSERT_EQ(out.blended.size(), 1u);
    const Material& m = *out.blended[0].mesh.material;
    EXPECT_TRUE(m.lit);
    EXPECT_EQ(m.color, (Color{0.5f, 0.5f, 0, 1}));
    EXPECT_TRUE(m.distanceField);
}

TEST(TextAhead, WhatWillNotBeDrawnIsLeftOut) {
    const struct {
        const char* what;
        void (*change)(ReadScene&);
    } cases[] = {
        {"its object inactive", [](ReadScene& s) { s.roots[0]->SetActive(false); }},
        {"under an inactive parent",
         [](ReadScene& s) {
             auto parent = std::make_unique<GameObject>("Parent");
             parent->AdoptChild(std::move(s.roots[0]));
             parent->SetActive(false);
             s.roots.clear();
             s.roots.push_back(std::move(parent));
         }},
        {"the text mesh disabled", [](ReadScene& s) { s.text->SetEnabled(false); }},
        {"its mesh renderer disabled",
         [](ReadScene& s) { s.roots[0]->AddComponent<MeshRenderer>().SetEnabled(false); }},
        {"no text", [](ReadScene& s) { s.text->text = " "; }},
    };
    for (const auto& c : cases) {
        ReadScene scene;
        c.change(scene);
        EXPECT_TRUE(scene.Gather().blended.empty()) << c.what;
    }
    // A scene without a camera draws nothing.
    ReadScene scene;
    RenderList out;
    GatherTextAhead(scene.roots, *AheadFace(), out);
    EXPECT_TRUE(out.blended.empty()) << "no camera";
}

}  // namespace
}  // namespace teller
