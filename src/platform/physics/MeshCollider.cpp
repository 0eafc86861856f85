/*
 * Gives the physics world the triangles of the mesh in the object's MeshFilter. The mesh is looked
 * up afresh on each call, and both outputs first pass it through Usable, so a missing or malformed
 * mesh yields no triangles and no shape. CreateShape bakes the scale into a copy of the vertices
 * that the Bullet shape owns, while AppendWorldTriangles applies the full object matrix. Both swap
 * two corners of each triangle under a mirroring scale to keep the winding.
 */
#include "platform/physics/MeshCollider.h"

#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/di/ComponentRegistry.h"
#include "platform/physics/BulletMath.h"
#include "platform/scene/GameObject.h"
#include "platform/world/Mesh.h"

namespace teller {

TELLER_REGISTER_COMPONENT(MeshCollider);

namespace {

// A triangle mesh shape that owns its scaled copy of the vertices.
class OwnedMeshShape : public btBvhTriangleMeshShape {
public:
    static std::unique_ptr<OwnedMeshShape> Make(const Mesh& mesh, Vec3 scale) {
        auto data = std::make_unique<Data>();
        data->vertices.reserve(mesh.positions.size() * 3);
        for (const Vec3& p : mesh.positions) {
            const Vec3 s = p * scale;
            data->vertices.insert(data->vertices.end(), {s.x, s.y, s.z});
        }
        // An odd number of negative axes turns triangles inside out: (-1, 1, 1) gives -1 and swaps
        // b and c, while (-1, -1, 1) gives 1 and leaves them.
        const bool mirrored = scale.x * scale.y * scale.z < 0;
        // Drops an incomplete last triangle: 8 indices become 6.
        const std::size_t count = mesh.indices.size() / 3 * 3;
        data->indices.reserve(count);
        for (std::size_t i = 0; i < count; i += 3) {
            const auto a = static_cast<int>(mesh.indices[i]);
            const auto b = static_cast<int>(mesh.indices[i + 1]);
            const auto c = static_cast<int>(mesh.indices[i + 2]);
            if (mirrored)
                data->indices.insert(data->indices.end(), {a, c, b});
            else
                data->indices.insert(data->indices.end(), {a, b, c});
        }
        btIndexedMesh part;
        part.m_numTriangles = static_cast<int>(data->indices.size() / 3);
        // Bullet keeps these raw pointers and copies nothing, so both vectors must be complete by
        // now and must not grow or be freed while the shape lives.
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data->indices.data());
        part.m_triangleIndexStride = 3 * sizeof(int);
        part.m_numVertices = static_cast<int>(mesh.positions.size());
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(data->vertices.data());
        part.m_vertexStride = 3 * sizeof(float);
        part.m_indexType = PHY_INTEGER;
        part.m_vertexType = PHY_FLOAT;
        data->array.addIndexedMesh(part, PHY_INTEGER);
        return std::unique_ptr<OwnedMeshShape>(new OwnedMeshShape(std::move(data)));
    }

private:
    struct Data {
        std::vector<float> vertices;
        std::vector<int> indices;
        btTriangleIndexVertexArray array;
    };
    // The base is built before data_, so it takes the array's address while `data` still owns it.
    // Moving the unique_ptr leaves the Data where it is on the heap, and the address stays good.
    explicit OwnedMeshShape(std::unique_ptr<Data> data)
        : btBvhTriangleMeshShape(&data->array, true), data_(std::move(data)) {}
    std::unique_ptr<Data> data_;
};

bool Usable(const Mesh* mesh) {
    if (!mesh || mesh->indices.size() < 3)
        return false;
    // One index past the vertices rejects the whole mesh, since both outputs read positions by
    // index without a further check.
    for (std::uint32_t i : mesh->indices)
        if (i >= mesh->positions.size())
            return false;
    return true;
}

}  // namespace

const Mesh* MeshCollider::mesh() const {
    const auto* filter = gameObject().GetComponent<MeshFilter>();
    return filter ? filter->mesh.Get() : nullptr;
}

void MeshCollider::AppendWorldTriangles(std::vector<Vec3>& out) const {
    const Mesh* m = mesh();
    if (!Usable(m))
        return;
    const Mat4 toWorld = transform().LocalToWorld();
    // The determinant also sees mirroring that comes from a parent, as the matrix covers the whole
    // chain up to the world.
    const bool mirrored = glm::determinant(Mat4(toWorld)) < 0;
    const std::size_t count = m->indices.size() / 3 * 3;
    for (std::size_t i = 0; i < count; i += 3) {
        const Vec3 a = Vec3(toWorld * Vec4(m->positions[m->indices[i]], 1));
        const Vec3 b = Vec3(toWorld * Vec4(m->positions[m->indices[i + 1]], 1));
        const Vec3 c = Vec3(toWorld * Vec4(m->positions[m->indices[i + 2]], 1));
        if (mirrored)
            out.insert(out.end(), {a, c, b});
        else
            out.insert(out.end(), {a, b, c});
    }
}

// Another mesh, or a change in either count, changes the key and so makes the world rebuild the
// shape. Without a mesh the source is null and the values stay zero.
Collider::ShapeKey MeshCollider::shapeKey() const {
    const Mesh* m = mesh();
    ShapeKey key;
    key.source = m;
    if (m) {
        key.values[0] = static_cast<float>(m->positions.size());
        key.values[1] = static_cast<float>(m->indices.size());
    }
    return key;
}

std::unique_ptr<btCollisionShape> MeshCollider::CreateShape(Vec3 scale) const {
    const Mesh* m = mesh();
    if (!Usable(m))
        return nullptr;
    return OwnedMeshShape::Make(*m, scale);
}

}  // namespace teller
