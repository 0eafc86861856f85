#pragma once
// TextMesh: text as a flat mesh in the world (a sign, letters typed onto a card).
//
// Builds the glyph quads into its object's MeshFilter and draws through its MeshRenderer (both
// are added when missing), so the text has bounds and takes a material like any mesh. The text
// lies in the object's x-y plane, read from the -z side (the side a camera looking along +z
// sees), `characterSize` metres to the em. The renderer's material gives colour and lighting,
// tinted by `color`; without one the text is unlit in `color`. The font defaults to the
// renderer's default face.

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/render/Font.h"
#include "platform/scene/Component.h"

namespace teller {

class GameObject;
class MeshRenderer;
struct Material;
struct RenderList;

class TextMesh : public Component {
public:
    TELLER_COMPONENT(TextMesh)

    std::string text;
    Asset<Font> font;
    // Longer texts are refused at load: every glyph becomes mesh data.
    static constexpr std::size_t kMaxTextBytes = 4096;

    float characterSize = 0.2f;
    Color color = Color::White();
    TextAlign align = TextAlign::Center;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Middle;
    float lineSpacing = 1;
    float wrapWidth = 0;  // metres; 0: no wrapping

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    void SetText(std::string value) { text = std::move(value); }
    // Builds the mesh now (it is otherwise rebuilt in LateUpdate when something changed); also
    // works on a template that is not in a scene.
    void Rebuild();
    // How the text is laid out, in metres.
    TextStyle style() const;

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    Font* ResolveFont();
    void SyncMaterial(MeshRenderer& renderer, Font& font);

    // What the current mesh was built from.
    std::string builtText_;
    std::shared_ptr<void> builtFont_;
    std::shared_ptr<Texture> builtAtlas_;
    float builtSize_ = -1, builtSpacing_ = -1, builtWrap_ = -1;
    TextAlign builtAlign_{};
    TextVerticalAlign builtVertical_{};
    std::shared_ptr<Font> ownFont_;
    std::shared_ptr<void> sourceMaterial_;
    std::shared_ptr<Material> derived_;
    Color derivedTint_{};
};

// What the enabled text meshes of a scene read ahead will draw, added to `out.blended` (when it
// has a camera), for a renderer to get ready for: each one's glyph quads with the material it
// derives, over its face's atlas (the renderer's default face where it names none). Their meshes
// are only made when they are enabled, so the read scene holds none of them yet.
void GatherTextAhead(const std::vector<std::unique_ptr<GameObject>>& roots, Font& defaultFace,
                     RenderList& out);

}  // namespace teller

TELLER_ENUM(teller::TextAlign, "Left", "Center", "Right");
TELLER_ENUM(teller::TextVerticalAlign, "Top", "Middle", "Bottom");
