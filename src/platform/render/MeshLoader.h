#pragma once
// Mesh assets authored as JSON: one primitive, or several merged into one static mesh.
//
//     { "primitive": "roundedBox", "size": [1.6, 0.08, 0.9], "radius": 0.03, "segments": 2 }
//     { "parts": [
//         { "primitive": "capsule", "radius": 0.25, "height": 1.0, "position": [0, 0.8, 0] },
//         { "primitive": "sphere", "radius": 0.2, "position": [0, 1.55, 0], "subdivisions": 1 }
//     ] }
//
// Primitives and their fields (defaults in brackets):
//   box: size;  roundedBox: size, radius, segments [2];  plane: size [w, d], subdivisions [1];
//   cylinder: radius (or bottomRadius and topRadius), height, segments [12];
//   capsule: radius, height, segments [12], capRings [3];  sphere: radius, subdivisions [1];
//   glyph: character (one letter, digit or sign), height (of the capitals), depth: the character
//   of the engine's bold face as a solid, read from -z, its ink centred on x = 0 (GlyphShapes.h).
// A part may also carry position, rotation (Euler degrees) and scale.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/world/Mesh.h"

namespace teller {

class GlyphShapes;
// The face glyph primitives take their outlines from; without one, the engine's bold face is
// read from its file for each mesh.
using GlyphFace = std::function<const GlyphShapes&()>;

// Throws a DataError "<file>: <field path>: <what is wrong>".
std::shared_ptr<Mesh> LoadMesh(const nlohmann::json& json, std::string_view file,
                               const GlyphFace& glyphs = {});
std::shared_ptr<Mesh> LoadMeshFile(const std::string& path, const GlyphFace& glyphs = {});

}  // namespace teller
