#pragma once
// MeshRenderer: draws its object's MeshFilter mesh with a material.
//
// The material is a shared asset; UniqueMaterial gives this renderer a copy of its own to
// change (a colour flash on one object leaves the others alone). Objects without a material
// draw in the engine's default grey.

#include <memory>

#include "platform/base/Ray.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

namespace teller {

struct Mesh;

class MeshRenderer : public Component {
public:
    TELLER_COMPONENT(MeshRenderer)

    Asset<Material> material;
    bool castShadows = true;
    bool receiveShadows = true;

    void Reflect(Fields& f) override;

    void SetMaterial(Asset<Material> m) { material = std::move(m); }
    // This renderer's own copy of its material, made on first call.
    Material& UniqueMaterial();
    // The mesh drawn: the object's MeshFilter mesh, or null.
    const Mesh* mesh() const;
    // World-space box around the mesh as placed now; an empty box at the object without a mesh.
    Bounds bounds() const;

private:
    std::shared_ptr<void> ownCopy_;
};

// The world box around a local box placed by a matrix.
Bounds TransformBounds(const Bounds& local, const Mat4& toWorld);

}  // namespace teller
