#pragma once
// Mesh: triangles in an object's local space, shared by drawing, colliders and navigation.
//
// MeshFilter holds the mesh of an object; the renderer draws it with the object's material,
// a mesh collider collides with it, the navigation builder walks on it.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"
#include "platform/base/Ray.h"
#include "platform/scene/Component.h"

namespace teller {

struct Mesh {
    static constexpr std::string_view kAssetKind = "mesh";
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // per vertex; flat shading duplicates vertices per face
    std::vector<Vec2> uvs;
    std::vector<std::uint32_t> indices;  // three per triangle, counter-clockwise seen from outside

    Bounds bounds() const {
        if (positions.empty())
            return {};
        Bounds b{positions.front(), positions.front()};
        for (const Vec3& p : positions)
            b.Encapsulate(p);
        return b;
    }
};

class MeshFilter : public Component {
public:
    TELLER_COMPONENT(MeshFilter)
    Asset<Mesh> mesh;
    void Reflect(Fields& f) override { f("mesh", mesh); }
};

}  // namespace teller
