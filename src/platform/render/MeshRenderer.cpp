/*
 * Links the object's MeshFilter mesh to a material and works out its world box from the current
 * transform on each call, caching neither.
 */
#include "platform/render/MeshRenderer.h"

#include "platform/di/ComponentRegistry.h"
#include "platform/scene/GameObject.h"
#include "platform/world/Mesh.h"

namespace teller {

TELLER_REGISTER_COMPONENT(MeshRenderer);

void MeshRenderer::Reflect(Fields& f) {
    f("material", material);
    f("castShadows", castShadows);
    f("receiveShadows", receiveShadows);
}

Material& MeshRenderer::UniqueMaterial() {
    // ownCopy_ remembers the copy made last. If another material has been assigned since, the
    // pointers differ and a new copy is made, so the shared asset is not changed.
    if (!ownCopy_ || material.data != ownCopy_) {
        auto copy = std::make_shared<Material>(material ? *material : Material{});
        material = Asset<Material>::Of(std::move(copy), material.path);
        ownCopy_ = material.data;
    }
    return *material;
}

const Mesh* MeshRenderer::mesh() const {
    const MeshFilter* filter = gameObject().GetComponent<MeshFilter>();
    return filter && filter->mesh ? filter->mesh.Get() : nullptr;
}

Bounds MeshRenderer::bounds() const {
    const Mesh* m = mesh();
    if (!m || m->positions.empty()) {
        const Vec3 p = transform().position();
        return {p, p};
    }
    return TransformBounds(m->bounds(), transform().LocalToWorld());
}

Bounds TransformBounds(const Bounds& local, const Mat4& toWorld) {
    // Centre and extents: the world extent along each axis is the sum of |axis| * extent.
    const Vec3 centre = Vec3(toWorld * Vec4(local.center(), 1));
    const Vec3 e = local.extents();
    const glm::mat3 m(toWorld);
    // A quarter turn about z takes extents (2, 1, 0) to (1, 2, 0); the absolute values keep
    // extents from cancelling out.
    const Vec3 extent = glm::abs(m[0]) * e.x + glm::abs(m[1]) * e.y + glm::abs(m[2]) * e.z;
    return {centre - extent, centre + extent};
}

}  // namespace teller
