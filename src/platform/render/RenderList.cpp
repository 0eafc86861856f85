/*
 * Turns a scene into the flat lists a frame is drawn from: opaque meshes, shadow casters, and
 * blended meshes, sprites and particles. Build sets up the camera and light first, since culling,
 * depths and the shadow area depend on them, then gathers each kind of renderer, sorts, and last
 * fits the light's matrix around what it gathered. GatherAhead works from a tree of objects
 * instead, and lists their meshes without placement, culling or sorting. A RenderCollector keeps
 * mesh bounds between builds.
 */
#include "platform/render/RenderList.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/DirectionalLight.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/VirtualCamera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {

namespace {

// The six planes of a view-projection's frustum, pointing inwards (ax + by + cz + d >= 0 inside).
std::array<Vec4, 6> FrustumPlanes(const Mat4& m) {
    // glm stores columns, so after the transpose t[i] is row i. A point is inside when -w <= x, y,
    // z <= w in clip space, and each row sum or difference is one of those six tests.
    const Mat4 t = glm::transpose(m);
    std::array<Vec4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                  t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (Vec4& p : planes)
        p /= glm::length(Vec3(p));
    return planes;
}

bool Outside(const std::array<Vec4, 6>& planes, const Bounds& b) {
    const Vec3 c = b.center(), e = b.extents();
    for (const Vec4& p : planes) {
        // `r` is how far the box reaches along the plane's normal. For a normal along x and
        // extents (1, 2, 3) it is 1, so a centre 1.5 behind the plane is outside and one 0.5
        // behind is not. A box past a corner of the frustum but not wholly behind any single plane
        // still counts as visible.
        const float r = glm::dot(e, glm::abs(Vec3(p)));
        if (glm::dot(Vec3(p), c) + p.w < -r)
            return true;
    }
    return false;
}

template <class T>
std::shared_ptr<T> Shared(const Asset<T>& asset) {
    // The cast does not check the type: the asset's data must really hold a T. The result shares
    // ownership.
    return std::static_pointer_cast<T>(asset.data);
}

}  // namespace

const Material& DefaultMaterial() {
    // Built on the first call and kept for the whole run, so draws may hold its address.
    static const Material material = [] {
        Material m;
        m.color = {0.8f, 0.8f, 0.8f, 1};
        return m;
    }();
    return material;
}

namespace {

// What a renderer's draw of its filter's mesh needs, but where it stands.
MeshDraw DrawOf(const MeshRenderer& r, const MeshFilter& filter) {
    // The filter must have a mesh, which both callers check first. The raw pointers are for quick
    // access, and the data pointers beside them share ownership. A blended material never casts a
    // shadow.
    MeshDraw draw;
    draw.mesh = filter.mesh.Get();
    draw.meshData = filter.mesh.data;
    draw.material = r.material ? r.material.Get() : &DefaultMaterial();
    draw.materialData = r.material.data;
    draw.castShadows = r.castShadows && !draw.material->blended();
    draw.receiveShadows = r.receiveShadows;
    return draw;
}

}  // namespace

void GatherAhead(const std::vector<std::unique_ptr<GameObject>>& roots, RenderList& out) {
    out = {};
    const Camera* camera = nullptr;
    const DirectionalLight* light = nullptr;
    // Meshes wait here until the walk ends, because whether shadows are on depends on a light that
    // may come after them in the tree.
    std::vector<MeshDraw> meshes;
    auto visit = [&](const GameObject& o) {
        auto enabled = [](const Component* c) { return c && c->enabled(); };
        // The first enabled camera and light met in the walk win; later ones are ignored.
        if (const auto* c = o.GetComponent<Camera>(); !camera && enabled(c))
            camera = c;
        if (const auto* l = o.GetComponent<DirectionalLight>(); !light && enabled(l))
            light = l;
        const MeshFilter* filter = o.GetComponent<MeshFilter>();
        for (const MeshRenderer* r : o.GetComponents<MeshRenderer>()) {
            if (!r->enabled() || !filter || !filter->mesh || filter->mesh->indices.empty())
                continue;
            meshes.push_back(DrawOf(*r, *filter));
        }
    };
    for (const auto& root : roots)
        root->ForEachActiveSelfInTree(visit);
    if (!camera)
        return;
    out.hasCamera = true;
    out.view.background = camera->background;
    out.view.renderScale = std::clamp(camera->renderScale, 0.25f, 1.0f);
    if (light) {
        out.light.present = true;
        out.light.shadows = light->shadows && light->shadowStrength > 0;
        out.light.shadowStrength = light->shadowStrength;
        out.light.shadowMapSize = std::clamp(light->shadowMapSize, 64, 4096);
    }
    for (MeshDraw& draw : meshes) {
        // The copy for the shadow list must come before the moves below, which empty the draw.
        if (draw.castShadows && out.light.shadows)
            out.shadowCasters.push_back(draw);
        if (draw.material->blended()) {
            BlendedDraw b;
            b.mesh = std::move(draw);
            out.blended.push_back(std::move(b));
        } else {
            out.opaque.push_back(std::move(draw));
        }
    }
}

const Bounds& RenderCollector::LocalBounds(const MeshDraw& draw) {
    // Entries are keyed by address, and a new mesh may get the address of a freed one. The weak
    // owner tells them apart: if it has expired or is another object, the bounds are computed
    // anew. A fresh entry has no owner and takes the same path.
    KnownMesh& known = meshes_[draw.meshData.get()];
    if (known.owner.expired() || known.owner.lock() != draw.meshData) {
        known.owner = draw.meshData;
        known.bounds = draw.mesh->bounds();
    }
    return known.bounds;
}

void RenderCollector::Build(const Scene& scene, int width, int height, RenderList& out) {
    out.hasCamera = false;
    // clear() keeps the vectors' memory, so a list reused from frame to frame seldom allocates.
    out.opaque.clear();
    out.shadowCasters.clear();
    out.blended.clear();
    out.quadVertices.clear();
    out.stats = {};
    out.light = {};
    // Every 300 builds, the entries of meshes that no longer exist are dropped.
    if (--sweepCountdown_ <= 0) {
        std::erase_if(meshes_, [](const auto& e) { return e.second.owner.expired(); });
        sweepCountdown_ = 300;
    }

    const Camera* camera = FindRenderCamera(scene);
    // The lists are already empty and hasCamera is false here; `view` keeps its earlier values.
    if (!camera || width <= 0 || height <= 0)
        return;
    out.hasCamera = true;
    RenderView& v = out.view;
    v.width = width;
    v.height = height;
    v.view = camera->ViewMatrix();
    v.projection = camera->ProjectionMatrix(static_cast<float>(width) / static_cast<float>(height));
    v.viewProjection = v.projection * v.view;
    v.position = camera->transform().position();
    v.forward = camera->transform().forward();
    v.right = camera->transform().right();
    v.up = camera->transform().up();
    v.background = camera->background;
    v.renderScale = std::clamp(camera->renderScale, 0.25f, 1.0f);
    const auto planes = FrustumPlanes(v.viewProjection);
    // Depth is measured along the view direction, not as the straight distance to the camera.
    auto depthOf = [&](Vec3 p) { return glm::dot(p - v.position, v.forward); };

    const DirectionalLight* light = nullptr;
    if (const auto lights = scene.EnabledComponents<DirectionalLight>(); !lights.empty())
        light = lights.front();
    if (light) {
        out.light.present = true;
        out.light.toLight = -glm::normalize(light->transform().forward());
        out.light.color = light->color;
        out.light.intensity = light->intensity;
        out.light.ambientSky = light->ambientSky;
        out.light.ambientGround = light->ambientGround;
        out.light.shadows = light->shadows && light->shadowStrength > 0;
        out.light.shadowStrength = light->shadowStrength;
        out.light.shadowMapSize = std::clamp(light->shadowMapSize, 64, 4096);
    }

    bool haveShadowArea = false;
    Bounds shadowArea;
    auto addShadowArea = [&](const Bounds& b) {
        // This test must come first: `light` may be null, and shadows are on only when it is set.
        if (!out.light.shadows)
            return;
        // Compares the near side of a sphere around the box with the shadow distance. At a
        // distance of 30, a box centred 33 away with extents of length 2 is left out (31), while
        // one of length 4 counts (29).
        if (glm::length(b.center() - v.position) - glm::length(b.extents()) > light->shadowDistance)
            return;
        if (!haveShadowArea) {
            shadowArea = b;
            haveShadowArea = true;
        } else {
            shadowArea.Encapsulate(b.min);
            shadowArea.Encapsulate(b.max);
        }
    };

    for (const MeshRenderer* r : scene.EnabledComponents<MeshRenderer>()) {
        const MeshFilter* filter = r->gameObject().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh || filter->mesh->indices.empty())
            continue;
        MeshDraw draw = DrawOf(*r, *filter);
        draw.model = r->transform().LocalToWorld();
        draw.source = r;
        const Bounds world = TransformBounds(LocalBounds(draw), draw.model);
        // Casters are gathered before the frustum test, since an object out of view can still
        // throw its shadow into it.
        if (draw.castShadows && out.light.shadows) {
            out.shadowCasters.push_back(draw);
            addShadowArea(world);
        }
        if (Outside(planes, world)) {
            ++out.stats.meshesCulled;
            continue;
        }
        // Visible receivers widen the area too, so that the shadow map covers the ground the
        // shadows fall on.
        if (draw.receiveShadows)
            addShadowArea(world);
        out.stats.triangles += draw.mesh->indices.size() / 3;
        if (draw.material->blended()) {
            BlendedDraw b;
            b.kind = BlendedDraw::Kind::Mesh;
            b.distance = depthOf(world.center());
            b.mesh = std::move(draw);
            out.blended.push_back(std::move(b));
        } else {
            // The depth of the box's farthest corner: centre depth 10, looking along z, with
            // extents (1, 2, 3) gives 13.
            draw.farDepth =
                depthOf(world.center()) + glm::dot(glm::abs(v.forward), world.extents());
            out.opaque.push_back(std::move(draw));
        }
    }
    out.stats.meshesDrawn = static_cast<int>(out.opaque.size());
    out.stats.shadowCasters = static_cast<int>(out.shadowCasters.size());

    auto addQuad = [&](Vec3 centre, Vec3 halfRight, Vec3 halfUp, Vec2 uvMax, Color c) {
        // Corners go bottom left, bottom right, top right, top left. Each quad has exactly four
        // vertices, so the vertex count divided by 4 is the index of the next quad.
        out.quadVertices.push_back({centre - halfRight - halfUp, {0, 0}, c});
        out.quadVertices.push_back({centre + halfRight - halfUp, {uvMax.x, 0}, c});
        out.quadVertices.push_back({centre + halfRight + halfUp, uvMax, c});
        out.quadVertices.push_back({centre - halfRight + halfUp, {0, uvMax.y}, c});
    };

    for (const SpriteRenderer* s : scene.EnabledComponents<SpriteRenderer>()) {
        if (s->color.a <= 0)
            continue;
        const Transform& t = s->transform();
        const Vec3 centre = t.position();
        Vec3 halfRight, halfUp;
        if (s->billboard) {
            const Vec3 scale = t.lossyScale();
            // A billboard lies along the camera's right and up and takes only its scale from the
            // object; otherwise the first two matrix columns carry both rotation and scale.
            halfRight = v.right * (s->size.x * 0.5f * scale.x);
            halfUp = v.up * (s->size.y * 0.5f * scale.y);
        } else {
            const glm::mat3 m(t.LocalToWorld());
            halfRight = m[0] * (s->size.x * 0.5f);
            halfUp = m[1] * (s->size.y * 0.5f);
        }
        // Half the size of the box around the quad, whichever way its edges point.
        const Vec3 reach = glm::abs(halfRight) + glm::abs(halfUp);
        if (Outside(planes, {centre - reach, centre + reach}))
            continue;
        BlendedDraw b;
        b.kind = BlendedDraw::Kind::Quads;
        b.sortingOrder = s->sortingOrder;
        b.distance = depthOf(centre);
        // Must be read before addQuad appends the vertices.
        b.firstQuad = out.quadVertices.size() / 4;
        b.quadCount = 1;
        b.texture = Shared(s->sprite);
        addQuad(centre, halfRight, halfUp, s->tiling, s->color);
        out.blended.push_back(std::move(b));
    }

    for (const ParticleSystem* p : scene.EnabledComponents<ParticleSystem>()) {
        if (p->particles().empty())
            continue;
        const Mat4 toWorld = p->worldSpace ? Mat4(1) : p->transform().LocalToWorld();
        BlendedDraw b;
        b.kind = BlendedDraw::Kind::Quads;
        // A whole system is one draw, sorted by the position of its object; its particles keep
        // their own order within it and are not culled.
        b.distance = depthOf(p->transform().position());
        b.firstQuad = out.quadVertices.size() / 4;
        b.texture = Shared(p->texture);
        b.additive = p->additive;
        for (const Particle& particle : p->particles()) {
            const Vec3 at = Vec3(toWorld * Vec4(particle.position, 1));
            const float half = p->SizeAt(particle) * 0.5f;
            addQuad(at, v.right * half, v.up * half, {1, 1}, particle.color());
        }
        b.quadCount = out.quadVertices.size() / 4 - b.firstQuad;
        out.blended.push_back(std::move(b));
    }

    // Near to far by the farthest corner: a floor centred at depth 5 but reaching to 25 comes
    // after a box that ends at 11, although its centre is nearer.
    std::sort(out.opaque.begin(), out.opaque.end(),
              [](const MeshDraw& a, const MeshDraw& b) { return a.farDepth < b.farDepth; });
    // Blending needs far before near, within each sorting order. The stable sort keeps ties in
    // gathering order, so equal draws do not swap between frames.
    std::stable_sort(out.blended.begin(), out.blended.end(),
                     [](const BlendedDraw& a, const BlendedDraw& b) {
                         if (a.sortingOrder != b.sortingOrder)
                             return a.sortingOrder < b.sortingOrder;
                         return a.distance > b.distance;
                     });
    out.stats.blendedDraws = static_cast<int>(out.blended.size());
    out.stats.quads = static_cast<int>(out.quadVertices.size() / 4);

    if (out.light.shadows && haveShadowArea && !out.shadowCasters.empty()) {
        // A light that points almost straight up or down is nearly parallel to the up axis, which
        // would leave the rotation undefined, so forward takes its place.
        const Quat rotation = math::LookRotation(
            -out.light.toLight, std::abs(out.light.toLight.y) > 0.99f ? math::kForward : math::kUp);
        // Flips z because the light looks along +z while glm::ortho expects a view along -z. The
        // origin can stay at zero, as the bounds below place the volume.
        const Mat4 lightView = glm::scale(Mat4(1), Vec3(1, 1, -1)) *
                               glm::inverse(math::Compose(Vec3(0), rotation, Vec3(1)));
        Vec3 lo(1e30f), hi(-1e30f);
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? shadowArea.max.x : shadowArea.min.x,
                              (i & 2) ? shadowArea.max.y : shadowArea.min.y,
                              (i & 4) ? shadowArea.max.z : shadowArea.min.z);
            const Vec3 p = Vec3(lightView * Vec4(corner, 1));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        // A margin of 5% of the longer side plus a little, so that a flat area still has volume:
        // 20 by 10 gives 1.01.
        const float pad = 0.05f * std::max(hi.x - lo.x, hi.y - lo.y) + 0.01f;
        // Near and far are distances along -z, hence the swap: z from -12 to -2 gives a near of 2
        // and a far of 12, before padding.
        const Mat4 projection =
            glm::ortho(lo.x - pad, hi.x + pad, lo.y - pad, hi.y + pad, -hi.z - pad, -lo.z + pad);
        out.light.shadowMatrix = projection * lightView;
    } else {
        // No matrix was made for this frame, so shadows are switched off rather than drawn without
        // one.
        out.light.shadows = false;
    }
}

}  // namespace teller
