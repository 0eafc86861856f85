/*
 * Cuts closed outlines into counter-clockwise triangles by ear clipping. Nesting cleans the
 * outlines, works out which lies in which and turns each to the winding its depth asks for.
 * Triangulate then takes each filled outline, lets Bridge splice its holes into it one after
 * another, and hands the single loop that remains to Clip. Bridge and Clip read turns from the
 * sign of Cross, so they depend on the windings that Nesting sets.
 */
#include "platform/render/Triangulate.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace teller {

namespace {

// Twice the signed area of the triangle o, a, b: positive for a counter-clockwise turn, zero on a
// straight line. For (0,0), (1,0), (0,1) it is 1 * 1 - 0 * 0 = 1.
float Cross(Vec2 o, Vec2 a, Vec2 b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Without repeated points and points on the straight line between their neighbours.
Outline Cleaned(const Outline& in) {
    Outline out;
    for (const Vec2 p : in)
        if (out.empty() || glm::distance(out.back(), p) > 1e-6f)
            out.push_back(p);
    // The edge from last point to first is implied, so a closing copy of the first point would be
    // a repeated point.
    while (out.size() > 1 && glm::distance(out.front(), out.back()) <= 1e-6f)
        out.pop_back();
    bool changed = true;
    // Removing a point gives its neighbours a new line to be measured against, and the point that
    // slides into slot i is passed over by ++i. Passes therefore repeat until one removes nothing.
    while (changed && out.size() >= 3) {
        changed = false;
        for (std::size_t i = 0; i < out.size() && out.size() >= 3; ++i) {
            const Vec2 a = out[(i + out.size() - 1) % out.size()], b = out[i],
                       c = out[(i + 1) % out.size()];
            const float scale = glm::length(c - a) + 1e-12f;
            // Cross divided by the length of ac is the distance of b from that line, so the limit
            // grows with the size of the shape: for a length of 10 it is about 1e-6. The tiny term
            // in scale keeps the division defined when a and c coincide.
            if (std::abs(Cross(a, b, c)) / scale <= 1e-7f * scale + 1e-9f) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                changed = true;
            }
        }
    }
    return out;
}

// Needs a, b, c counter-clockwise. Points on an edge count as inside.
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

// Joins a hole (clockwise) into the outline around it (counter-clockwise) with a cut from the
// hole's rightmost point to a point of the outline that it sees, so that one outline remains.
void Bridge(Outline& outer, const Outline& hole) {
    std::size_t m = 0;
    for (std::size_t i = 1; i < hole.size(); ++i)
        if (hole[i].x > hole[m].x)
            m = i;
    const Vec2 mp = hole[m];
    // The nearest crossing of a ray from mp along +x with the outline.
    float nearest = std::numeric_limits<float>::max();
    std::size_t candidate = 0;
    bool found = false;
    for (std::size_t i = 0; i < outer.size(); ++i) {
        const Vec2 a = outer[i], b = outer[(i + 1) % outer.size()];
        // Drops edges wholly above or below the ray; an edge that touches it with one end stays
        // in.
        if ((a.y > mp.y) == (b.y > mp.y) && a.y != mp.y && b.y != mp.y)
            continue;
        // An edge along the ray would divide by zero in t.
        if (a.y == b.y)
            continue;
        const float t = (mp.y - a.y) / (b.y - a.y);
        if (t < 0 || t > 1)
            continue;
        const float x = a.x + t * (b.x - a.x);
        if (x < mp.x - 1e-9f || x >= nearest)
            continue;
        nearest = x;
        // The cut aims for the edge's right end, not the crossing, so no new point is needed. With
        // mp (1,1) and an edge from (3,0) to (5,4), t is 0.25, the crossing is at x = 3.5 and the
        // candidate is (5,4).
        candidate = a.x > b.x ? i : (i + 1) % outer.size();
        found = true;
    }
    if (!found) {
        // Not inside after all: the nearest point will do.
        float best = std::numeric_limits<float>::max();
        for (std::size_t i = 0; i < outer.size(); ++i)
            if (const float d = glm::distance(outer[i], mp); d < best) {
                best = d;
                candidate = i;
            }
    } else {
        // A reflex point of the outline inside the triangle (mp, crossing, candidate) would block
        // the view: take the one closest in angle to the ray instead.
        const Vec2 hit(nearest, mp.y), cp = outer[candidate];
        float bestAngle = std::numeric_limits<float>::max(), bestDistance = bestAngle;
        for (std::size_t i = 0; i < outer.size(); ++i) {
            if (i == candidate)
                continue;
            const Vec2 prev = outer[(i + outer.size() - 1) % outer.size()], p = outer[i],
                       next = outer[(i + 1) % outer.size()];
            if (Cross(prev, p, next) > 0)
                continue;  // convex
            // InTriangle needs counter-clockwise corners, so the order depends on whether cp lies
            // above the ray or below it.
            const bool inside =
                cp.y > mp.y ? InTriangle(p, mp, hit, cp) : InTriangle(p, mp, cp, hit);
            if (!inside || p.x < mp.x)
                continue;
            const float angle = std::atan2(std::abs(p.y - mp.y), p.x - mp.x);
            const float distance = glm::distance(p, mp);
            if (angle < bestAngle - 1e-6f ||
                (std::abs(angle - bestAngle) <= 1e-6f && distance < bestDistance)) {
                bestAngle = angle;
                bestDistance = distance;
                candidate = i;
            }
        }
    }
    // The loop runs to the candidate, around the hole from m back to m, then on from the candidate
    // again. Both ends of the cut appear twice, so 4 outline points and 4 hole points make 10.
    Outline merged(outer.begin(), outer.begin() + static_cast<std::ptrdiff_t>(candidate) + 1);
    for (std::size_t k = 0; k <= hole.size(); ++k)
        merged.push_back(hole[(m + k) % hole.size()]);
    merged.push_back(outer[candidate]);
    merged.insert(merged.end(), outer.begin() + static_cast<std::ptrdiff_t>(candidate) + 1,
                  outer.end());
    outer = std::move(merged);
}

// Ear clipping of one counter-clockwise outline (bridged holes included).
void Clip(Outline polygon, std::vector<std::array<Vec2, 3>>& out) {
    // Holds the indices of the corners still uncut, in order; polygon itself stays unchanged while
    // ears are taken out of v.
    std::vector<std::size_t> v(polygon.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = i;
    auto isEar = [&](std::size_t i) {
        const std::size_t n = v.size();
        const Vec2 a = polygon[v[(i + n - 1) % n]], b = polygon[v[i]], c = polygon[v[(i + 1) % n]];
        if (Cross(a, b, c) <= 0)
            return false;
        for (std::size_t k = 0; k < n; ++k) {
            const Vec2 p = polygon[v[k]];
            // Compared by position, not index: the ends of a bridge occur twice, and the second
            // copy would otherwise lie on the triangle's corner and block a valid ear.
            if (p == a || p == b || p == c)
                continue;
            if (InTriangle(p, a, b, c))
                return false;
        }
        return true;
    };
    // Each round removes exactly one corner, whether or not it yields a triangle, so the loop
    // ends.
    while (v.size() > 3) {
        const std::size_t n = v.size();
        std::size_t ear = n;
        for (std::size_t i = 0; i < n && ear == n; ++i)
            if (isEar(i))
                ear = i;
        if (ear == n) {
            // Nothing is a clean ear (rounding on a near-degenerate shape): cut the most convex
            // corner so that the fill still ends.
            float best = -std::numeric_limits<float>::max();
            for (std::size_t i = 0; i < n; ++i) {
                const float c =
                    Cross(polygon[v[(i + n - 1) % n]], polygon[v[i]], polygon[v[(i + 1) % n]]);
                if (c > best) {
                    best = c;
                    ear = i;
                }
            }
        }
        const Vec2 a = polygon[v[(ear + n - 1) % n]], b = polygon[v[ear]],
                   c = polygon[v[(ear + 1) % n]];
        // The fallback may have picked a flat or reflex corner; it is removed without a triangle,
        // so that only counter-clockwise ones come out.
        if (Cross(a, b, c) > 0)
            out.push_back({a, b, c});
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    if (v.size() == 3 && Cross(polygon[v[0]], polygon[v[1]], polygon[v[2]]) > 0)
        out.push_back({polygon[v[0]], polygon[v[1]], polygon[v[2]]});
}

// How the cleaned outlines nest: how many others each lies in, and the smallest of those.
struct Nesting {
    std::vector<Outline> shapes;
    std::vector<int> depth;
    std::vector<std::size_t> parent;  // shapes.size() for none

    explicit Nesting(const std::vector<Outline>& outlines) {
        for (const Outline& o : outlines)
            if (Outline c = Cleaned(o); c.size() >= 3 && std::abs(SignedArea2(c)) > 1e-12f)
                shapes.push_back(std::move(c));
        const std::size_t n = shapes.size();
        depth.assign(n, 0);
        parent.assign(n, n);
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j) {
                // One point is enough to place a whole outline, because outlines do not cross.
                if (i == j || !Contains(shapes[j], shapes[i][0]))
                    continue;
                ++depth[i];
                // The test for n comes first, since n means no parent yet and is not a valid index
                // into shapes.
                if (parent[i] == n ||
                    std::abs(SignedArea2(shapes[j])) < std::abs(SignedArea2(shapes[parent[i]])))
                    parent[i] = j;
            }
        // Reverses a filled outline that runs clockwise and a hole that runs counter-clockwise.
        // Depth must be complete by now, as isHole reads it; the parents stay right because they
        // rest on absolute areas.
        for (std::size_t i = 0; i < n; ++i)
            if ((SignedArea2(shapes[i]) > 0) == isHole(i))
                std::reverse(shapes[i].begin(), shapes[i].end());
    }
    bool isHole(std::size_t i) const { return depth[i] % 2 != 0; }
};

}  // namespace

float SignedArea2(const Outline& outline) {
    float a = 0;
    // Here j trails i by one, starting at the last point to cover the closing edge. On an empty
    // outline j wraps around, but the loop body does not run.
    for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++)
        a += (outline[j].x - outline[i].x) * (outline[j].y + outline[i].y);
    return a;
}

bool Contains(const Outline& polygon, Vec2 p) {
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Vec2 a = polygon[i], b = polygon[j];
        // Counts edges crossed to the right of p. The uneven comparison counts a corner shared by
        // two edges once when the outline passes through it, and rules out a.y == b.y before the
        // division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<Outline> OrientOutlines(const std::vector<Outline>& outlines) {
    return Nesting(outlines).shapes;
}

std::vector<std::array<Vec2, 3>> Triangulate(const std::vector<Outline>& outlines) {
    const Nesting nesting(outlines);
    const std::size_t n = nesting.shapes.size();
    std::vector<std::array<Vec2, 3>> triangles;
    for (std::size_t i = 0; i < n; ++i) {
        if (nesting.isHole(i))
            continue;
        Outline outer = nesting.shapes[i];
        std::vector<Outline> holes;
        // Three outlines inside one another have depths 0, 1 and 2: the middle one is a hole of
        // the outermost, and the innermost is filled in a round of its own.
        for (std::size_t h = 0; h < n; ++h)
            if (nesting.parent[h] == i && nesting.isHole(h))
                holes.push_back(nesting.shapes[h]);
        // Rightmost holes first, so that later cuts do not cross earlier ones.
        auto maxX = [](const Outline& o) {
            return std::max_element(o.begin(), o.end(), [](Vec2 a, Vec2 b) { return a.x < b.x; })
                ->x;
        };
        std::sort(holes.begin(), holes.end(),
                  [&](const Outline& a, const Outline& b) { return maxX(a) > maxX(b); });
        for (const Outline& hole : holes)
            Bridge(outer, hole);
        Clip(std::move(outer), triangles);
    }
    return triangles;
}

}  // namespace teller
