#pragma once
// RenderList: one frame of the scene as the renderer draws it, gathered from the components.
//
// Both renderers build it the same way; the GLES renderer draws it, the null renderer can keep
// it for inspection. Building does the camera, the light and its shadow area, frustum culling,
// the opaque list and the blended list (transparent meshes, sprites, particles) sorted back to
// front. Sprites and particles become quads in `quadVertices` (world space).

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Math.h"
#include "platform/base/Ray.h"
#include "platform/render/Material.h"
#include "platform/world/Mesh.h"

namespace teller {

class GameObject;
class Scene;
class ScreenDrawList;

struct RenderView {
    Mat4 view{1}, projection{1}, viewProjection{1};
    Vec3 position{0}, forward{0, 0, 1}, right{1, 0, 0}, up{0, 1, 0};
    Color background{0.55f, 0.75f, 0.95f, 1};
    int width = 0, height = 0;
    float renderScale = 1;  // of the 3D view; 0.25..1
};

struct RenderLight {
    bool present = false;
    Vec3 toLight{0, 1, 0};  // unit, towards the light
    Color color = Color::White();
    float intensity = 1;
    Color ambientSky{0.6f, 0.6f, 0.6f, 1}, ambientGround{0.4f, 0.4f, 0.4f, 1};
    bool shadows = false;
    float shadowStrength = 0;
    int shadowMapSize = 1024;  // texels on a side
    Mat4 shadowMatrix{1};      // world to the shadow map's clip space
};

struct MeshDraw {
    const Mesh* mesh = nullptr;
    std::shared_ptr<void> meshData;  // keeps the mesh alive and keys the GPU copy
    const Material* material = nullptr;
    std::shared_ptr<void> materialData;
    Mat4 model{1};
    bool castShadows = true;
    bool receiveShadows = true;
    // The depth of the mesh's farthest point from the camera: opaque meshes are drawn nearest
    // first by it, so a floor or wall that reaches far behind everything comes after what
    // stands on it and its hidden pixels are never shaded.
    float farDepth = 0;
    // The renderer it comes from, which names it from frame to frame (it may be gone when read).
    const void* source = nullptr;
};

struct QuadVertex {
    Vec3 position;
    Vec2 uv;
    Color color;
};

struct BlendedDraw {
    enum class Kind { Mesh, Quads } kind = Kind::Mesh;
    int sortingOrder = 0;
    float distance = 0;                        // from the camera, for back-to-front order
    MeshDraw mesh;                             // Kind::Mesh
    std::size_t firstQuad = 0, quadCount = 0;  // Kind::Quads, four vertices each
    std::shared_ptr<Texture> texture;          // Kind::Quads; empty: white
    bool additive = false;
};

struct RenderStats {
    int meshesDrawn = 0;
    int meshesCulled = 0;
    int blendedDraws = 0;
    int quads = 0;
    int shadowCasters = 0;
    int screenQuads = 0;
    std::size_t triangles = 0;
};

struct RenderList {
    bool hasCamera = false;
    RenderView view;
    RenderLight light;
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> shadowCasters;
    std::vector<BlendedDraw> blended;
    std::vector<QuadVertex> quadVertices;
    // Drawn over the scene in this order: the interface's canvases, then other screen drawing.
    std::vector<const ScreenDrawList*> screens;
    RenderStats stats;
};

// The material drawn where a renderer has none.
const Material& DefaultMaterial();

// What a scene that is read but not yet active will draw, for a renderer to get ready for it: its
// camera's view settings (no matrices), its light (no shadow area) and the meshes of every object
// and component that starts enabled, none culled, all as shadow casters too when the light casts.
void GatherAhead(const std::vector<std::unique_ptr<GameObject>>& roots, RenderList& out);

// Gathers a scene's drawable components into render lists, frame after frame; it remembers
// the bounds of the meshes it has seen.
class RenderCollector {
public:
    // For a screen of width x height pixels; `out` is refilled, keeping its storage.
    void Build(const Scene& scene, int width, int height, RenderList& out);

private:
    struct KnownMesh {
        std::weak_ptr<void> owner;
        Bounds bounds;
    };
    const Bounds& LocalBounds(const MeshDraw& draw);
    std::unordered_map<const void*, KnownMesh> meshes_;
    int sweepCountdown_ = 0;
};

}  // namespace teller
