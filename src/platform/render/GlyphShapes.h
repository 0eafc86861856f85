#pragma once
// GlyphShapes: the outlines of a TrueType face's characters, and solid letters made from them.
//
//     GlyphShapes face(ReadFontFile(FindFontFile(Renderer::kBoldFontFile)));
//     Mesh a = GlyphMesh(face, U'A', 0.02f, 0.004f);   // 2 cm tall capitals, 4 mm thick
//
// A glyph mesh is the character's outline filled and extruded: it is read from the -z side (as
// TextMesh text is: a camera looking along +z sees +x to the right and +y up), its faces lit
// flat like the other primitives. Capital letters and digits stand `height` tall from the
// baseline at y = -height / 2 to the cap line at +height / 2 (lower parts, as Q's tail, go
// below); the ink is centred on x = 0, so the mesh bounds give the character's width; the solid
// runs from z = -depth / 2 to +depth / 2.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Triangulate.h"
#include "platform/world/Mesh.h"

namespace teller {

class GlyphShapes {
public:
    // `ttf` is the font file's bytes. Throws std::runtime_error when they are no TrueType face.
    explicit GlyphShapes(std::vector<std::uint8_t> ttf, std::string name = {});
    ~GlyphShapes();
    GlyphShapes(const GlyphShapes&) = delete;
    GlyphShapes& operator=(const GlyphShapes&) = delete;

    // Whether the face draws the character (it has a glyph of its own, not the missing box).
    bool Has(char32_t c) const;
    // The character's outlines in font units (y up from the baseline), curves cut into
    // `curveSteps` straight pieces; empty for a character without ink, such as a space.
    std::vector<Outline> Outlines(char32_t c, int curveSteps = 4) const;
    // The height of the capitals (of "H") in font units.
    float capHeight() const { return capHeight_; }

private:
    struct Face;
    std::unique_ptr<Face> face_;
    std::string name_;
    float capHeight_ = 1;
};

// The outlines of a face found by FindFontFile (Font.h). Throws std::runtime_error.
std::unique_ptr<GlyphShapes> LoadGlyphShapes(std::string_view fontFileName);

// The character as a solid (see above). Throws std::invalid_argument when the face lacks the
// character or it has no outline.
Mesh GlyphMesh(const GlyphShapes& shapes, char32_t c, float height, float depth);

// The outlines filled and extruded along z from -depth / 2 to +depth / 2; the fill faces -z at
// the front and +z at the back.
Mesh ExtrudeOutlines(const std::vector<Outline>& outlines, float depth);

}  // namespace teller
