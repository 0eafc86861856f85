/*
 * Turns a string into one textured quad per laid-out glyph and hands the result to the mesh filter
 * and renderer on the same object. LateUpdate compares the fields with the copies kept by the last
 * Rebuild: a difference rebuilds the mesh, otherwise SyncMaterial checks just the material.
 * GatherTextAhead makes its quads and material through the same two helpers, but puts them in a
 * render list without touching the objects. On both paths the text is laid out before the material
 * is made, so the atlas comes from a face that already holds the glyphs.
 */
#include "platform/render/TextMesh.h"

#include <fmt/format.h>
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderList.h"
#include "platform/render/Renderer.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Mesh.h"

namespace teller {

TELLER_REGISTER_COMPONENT(TextMesh);

void TextMesh::Validate(FieldErrors& errors) const {
    errors.RequireSizeAtMost("text", text.size(), kMaxTextBytes);
    errors.RequireAbove("characterSize", characterSize, 0);
    errors.RequireAtLeast("wrapWidth", wrapWidth, 0);
    errors.RequireUnitColor("color", color);
}

void TextMesh::Reflect(Fields& f) {
    f("text", text);
    f("font", font);
    f("characterSize", characterSize);
    f("color", color);
    f("align", align);
    f("verticalAlign", verticalAlign);
    f("lineSpacing", lineSpacing);
    f("wrapWidth", wrapWidth);
}

// Tries the assigned font, then the engine renderer's default face, and last a face this component
// loads itself, as a template outside a scene needs. The pointer is borrowed; the caller does not
// own it.
Font* TextMesh::ResolveFont() {
    if (font)
        return font.Get();
    Scene* scene = gameObject().scene();
    if (scene && scene->engine())
        if (Renderer* renderer = scene->engine()->GetSystem<Renderer>())
            return &renderer->defaultFont();
    if (!ownFont_)
        ownFont_ = LoadFont(FindFontFile(Renderer::kDefaultFontFile));
    return ownFont_.get();
}

namespace {

// The material a text mesh draws with: `source` (or unlit white) tinted by `tint`, sampling the
// face's atlas as a distance field, seen from both sides.
std::shared_ptr<Material> TextMaterial(const Material* source, Color tint,
                                       const std::shared_ptr<Texture>& atlas) {
    Material base;
    base.lit = false;
    // A source material is copied whole, so it decides `lit`; the unlit default holds only without
    // one.
    if (source)
        base = *source;
    // Channels multiply: a source red of 0.5 with a tint red of 0.5 gives 0.25.
    base.color = {base.color.r * tint.r, base.color.g * tint.g, base.color.b * tint.b,
                  base.color.a * tint.a};
    base.texture = Asset<Texture>::Of(atlas);
    base.distanceField = true;
    base.doubleSided = true;
    return std::make_shared<Material>(std::move(base));
}

// The glyph quads of `text` as a mesh facing -z: seen from there, +x runs to the right.
std::shared_ptr<Mesh> TextQuads(Font& face, const std::string& text, const TextStyle& style) {
    const TextLayout layout = LayoutText(face, text, style);
    auto mesh = std::make_shared<Mesh>();
    for (const GlyphQuad& q : layout.quads) {
        // Indices count from the vertices already present: the second glyph gets base 4 and the
        // triangles 4, 6, 5 and 4, 7, 6.
        const auto base = static_cast<std::uint32_t>(mesh->positions.size());
        mesh->positions.insert(mesh->positions.end(), {{q.min.x, q.min.y, 0},
                                                       {q.max.x, q.min.y, 0},
                                                       {q.max.x, q.max.y, 0},
                                                       {q.min.x, q.max.y, 0}});
        mesh->uvs.insert(mesh->uvs.end(), {{q.uvMin.x, q.uvMin.y},
                                           {q.uvMax.x, q.uvMin.y},
                                           {q.uvMax.x, q.uvMax.y},
                                           {q.uvMin.x, q.uvMax.y}});
        for (int i = 0; i < 4; ++i)
            mesh->normals.push_back({0, 0, -1});
        // cross(b - a, c - a) along -z.
        mesh->indices.insert(mesh->indices.end(),
                             {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return mesh;
}

}  // namespace

TextStyle TextMesh::style() const {
    TextStyle style;
    style.size = characterSize;
    style.align = align;
    style.verticalAlign = verticalAlign;
    style.lineSpacing = lineSpacing;
    style.wrapWidth = wrapWidth;
    return style;
}

void TextMesh::SyncMaterial(MeshRenderer& renderer, Font& face) {
    // If the renderer still holds the very material made here, nobody has assigned another since;
    // a different pointer becomes the new source.
    const bool ours = derived_ && renderer.material.data == derived_;
    if (!ours)
        sourceMaterial_ = renderer.material.data;  // authored, or given by the game
    if (ours && derived_->texture.Get() == face.atlas().get() && derivedTint_ == color)
        return;
    // Derived from the source and not from the previous result, or tints would pile up: 0.5
    // applied twice would give 0.25.
    derived_ =
        TextMaterial(static_cast<const Material*>(sourceMaterial_.get()), color, face.atlas());
    derivedTint_ = color;
    // The reference keeps the path it had, although its data is now the derived material.
    renderer.material = Asset<Material>::Of(derived_, renderer.material.path);
}

void TextMesh::Rebuild() {
    Font* face = ResolveFont();
    if (!face)
        return;
    GameObject& object = gameObject();
    MeshFilter* filter = object.GetComponent<MeshFilter>();
    if (!filter)
        filter = &object.AddComponent<MeshFilter>();
    MeshRenderer* renderer = object.GetComponent<MeshRenderer>();
    if (!renderer) {
        renderer = &object.AddComponent<MeshRenderer>();
        renderer->castShadows = false;
    }

    auto mesh = TextQuads(*face, text, style());
    filter->mesh = Asset<Mesh>::Of(std::move(mesh));
    SyncMaterial(*renderer, *face);

    // Recorded once the build is through; the early return for a missing face leaves these alone,
    // so the next LateUpdate still sees the change.
    builtText_ = text;
    builtFont_ = font.data;
    builtAtlas_ = face->atlas();
    builtSize_ = characterSize;
    builtSpacing_ = lineSpacing;
    builtWrap_ = wrapWidth;
    builtAlign_ = align;
    builtVertical_ = verticalAlign;
}

void TextMesh::OnEnable() {
    // Adding the missing mesh components waits for LateUpdate: the object may be in the middle
    // of enabling its component list.
    if (gameObject().GetComponent<MeshFilter>() && gameObject().GetComponent<MeshRenderer>())
        Rebuild();
}

void TextMesh::LateUpdate() {
    Font* face = ResolveFont();
    // The built size starts at -1, which Validate reports as an error for characterSize, so the
    // first pass builds. Colour is left out because it needs a new material but no new quads.
    const bool changed = builtText_ != text || builtFont_ != font.data ||
                         (face && builtAtlas_ != face->atlas()) || builtSize_ != characterSize ||
                         builtSpacing_ != lineSpacing || builtWrap_ != wrapWidth ||
                         builtAlign_ != align || builtVertical_ != verticalAlign;
    if (changed) {
        Rebuild();
        return;
    }
    if (MeshRenderer* renderer = gameObject().GetComponent<MeshRenderer>(); renderer && face)
        SyncMaterial(*renderer, *face);
}

void GatherTextAhead(const std::vector<std::unique_ptr<GameObject>>& roots, Font& defaultFace,
                     RenderList& out) {
    auto visit = [&](const GameObject& o) {
        const MeshRenderer* renderer = o.GetComponent<MeshRenderer>();
        // A missing renderer counts as enabled, since Rebuild would add one.
        if (const TextMesh* t = o.GetComponent<TextMesh>();
            t && t->enabled() && (!renderer || renderer->enabled())) {
            // The face lays the text out now: its glyphs are in the atlas the frame will draw.
            Font& face = t->font ? *t->font.Get() : defaultFace;
            BlendedDraw b;
            const auto mesh = TextQuads(face, t->text, t->style());
            // The draw takes the shared owners along with the raw pointers, so mesh and material
            // outlive this visit.
            b.mesh.mesh = mesh.get();
            b.mesh.meshData = mesh;
            const auto material =
                TextMaterial(renderer && renderer->material ? renderer->material.Get() : nullptr,
                             t->color, face.atlas());
            b.mesh.material = material.get();
            b.mesh.materialData = material;
            b.mesh.castShadows = false;
            // Empty text yields no quads and so no draw.
            if (!mesh->indices.empty())
                out.blended.push_back(std::move(b));
        }
    };
    if (out.hasCamera)
        for (const auto& root : roots)
            root->ForEachActiveSelfInTree(visit);
}

}  // namespace teller
