#pragma once
// Triangulate: fills a flat shape bounded by closed outlines, such as a letter with its holes.
//
//     std::vector<Outline> shape = {outer, hole};   // e.g. an "O"
//     std::vector<std::array<Vec2, 3>> triangles = Triangulate(shape);
//
// Outlines may come in either winding. Each outline lies inside or outside the others, never
// crossing them: those inside an odd number of others are holes of the smallest one around
// them (the even-odd rule, which is how font outlines nest). Every triangle comes out
// counter-clockwise (y up). Repeated points and straight-on points are dropped first; an
// outline left with fewer than three points is ignored.

#include <array>
#include <vector>

#include "platform/base/Math.h"

namespace teller {

using Outline = std::vector<Vec2>;

// Twice the signed area: positive for a counter-clockwise outline.
float SignedArea2(const Outline& outline);
// Whether the point lies inside the outline (even-odd).
bool Contains(const Outline& outline, Vec2 point);
// The outlines cleaned as above, those around the fill counter-clockwise and those around holes
// clockwise, so that the outside lies to the right of every edge.
std::vector<Outline> OrientOutlines(const std::vector<Outline>& outlines);

std::vector<std::array<Vec2, 3>> Triangulate(const std::vector<Outline>& outlines);

}  // namespace teller
