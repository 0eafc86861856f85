/*
 * Projects world-space shapes through the scene's first enabled camera and adds them to an ImGui
 * draw list as lines and dots. DrawDebugOverlay finds the camera, builds one Projector for the
 * call and hands it to a helper for each enabled option. The helpers read the scene and the
 * engine's systems, and everything they draw ends in the Projector, which alone deals with screen
 * coordinates. Nothing is kept from one call to the next.
 */
#include "platform/inspect/DebugDraw.h"

#include <imgui.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/nav/NavMesh.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/VirtualCamera.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

namespace teller {

namespace {

constexpr ImU32 kSolid = IM_COL32(60, 230, 90, 255);
constexpr ImU32 kTrigger = IM_COL32(250, 220, 40, 255);
constexpr ImU32 kContact = IM_COL32(255, 50, 50, 255);
constexpr ImU32 kNavMesh = IM_COL32(70, 140, 255, 200);
constexpr ImU32 kAgentPath = IM_COL32(240, 70, 240, 255);
constexpr ImU32 kCamera = IM_COL32(255, 255, 255, 230);

class Projector {
public:
    // Camera and list are held by reference, so both must outlive the projector; it is meant to
    // live for one overlay call.
    Projector(const Camera& camera, Vec2 screen, ImDrawList& list)
        : camera_(camera), screen_(screen), list_(list) {}

    std::optional<ImVec2> ToDisplay(Vec3 world) const {
        const Vec3 p = camera_.WorldToScreenPoint(world, screen_);
        // z is used as the depth in front of the camera. A point at or behind the eye has no
        // usable screen position, so callers get nothing instead of a wildly misplaced point.
        if (p.z <= 0.01f)
            return std::nullopt;
        // On a display 1000 high, a point at y 300 from the bottom lands at 700 from the top.
        return ImVec2(p.x, screen_.y - p.y);  // ImGui's y runs down
    }
    void Line(Vec3 a, Vec3 b, ImU32 colour, float width = 2) const {
        const auto pa = ToDisplay(a), pb = ToDisplay(b);
        // A line with either end behind the camera is left out whole; it is not clipped to its
        // visible part.
        if (pa && pb)
            list_.AddLine(*pa, *pb, colour, width);
    }
    void Dot(Vec3 at, ImU32 colour) const {
        if (const auto p = ToDisplay(at))
            list_.AddCircleFilled(*p, 6, colour);
    }
    // Center and size are in the object's local space. Each corner goes through the transform
    // separately, so the box turns with its object and is not an axis-aligned bound.
    void Box(const Transform& t, Vec3 center, Vec3 size, ImU32 colour) const {
        std::array<Vec3, 8> c;
        for (int i = 0; i < 8; ++i) {
            // The bits of i pick the side on each axis: bit 0 for x, bit 1 for y, bit 2 for z.
            // Corner 5 (binary 101) is therefore +x, -y, +z.
            const Vec3 corner{(i & 1 ? 0.5f : -0.5f) * size.x, (i & 2 ? 0.5f : -0.5f) * size.y,
                              (i & 4 ? 0.5f : -0.5f) * size.z};
            c[i] = t.TransformPoint(center + corner);
        }
        // Each pair differs in exactly one bit of the corner index, which makes it an edge: four
        // along x, then four along y, then four along z. Changing the corner numbering means
        // changing this table.
        static constexpr int kEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                                              {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
        for (const auto& e : kEdges)
            Line(c[e[0]], c[e[1]], colour);
    }

private:
    const Camera& camera_;
    Vec2 screen_;
    ImDrawList& list_;
};

void DrawColliders(Scene& scene, const Projector& draw) {
    for (BoxCollider* box : scene.EnabledComponents<BoxCollider>())
        draw.Box(box->gameObject().transform(), box->center, box->size,
                 box->isTrigger ? kTrigger : kSolid);
    for (CapsuleCollider* capsule : scene.EnabledComponents<CapsuleCollider>()) {
        // A capsule is shown as the box around it. Radius 0.5, height 2 and axis 1 give 1 x 2 x 1;
        // a height of 0.6 is raised to the diameter, giving a cube of side 1.
        Vec3 size{capsule->radius * 2};
        size[capsule->axis] = std::max(capsule->height, capsule->radius * 2);
        draw.Box(capsule->gameObject().transform(), capsule->center, size,
                 capsule->isTrigger ? kTrigger : kSolid);
    }
}

void DrawNavigation(Engine& engine, Scene& scene, const Projector& draw) {
    // Without a navigation system or a mesh only the outlines are skipped; agents are still drawn
    // below. The modulo closes each outline: in a polygon of four corners, i = 3 joins corner 3
    // back to corner 0.
    if (const NavigationSystem* nav = engine.GetSystem<NavigationSystem>())
        if (const NavMesh* mesh = nav->navMesh())
            for (const auto& polygon : mesh->Polygons())
                for (std::size_t i = 0; i < polygon.size(); ++i)
                    draw.Line(polygon[i], polygon[(i + 1) % polygon.size()], kNavMesh, 1.5f);
    for (NavMeshAgent* agent : scene.EnabledComponents<NavMeshAgent>()) {
        if (!agent->hasPath())
            continue;
        const Vec3 at = agent->gameObject().transform().position();
        // The thick line is the leg being walked now. The thin one runs straight from that corner
        // to the destination, so corners in between are not shown.
        draw.Line(at, agent->steeringTarget(), kAgentPath, 3);
        draw.Line(agent->steeringTarget(), agent->destination(), kAgentPath, 1.5f);
        draw.Dot(agent->destination(), kAgentPath);
    }
}

void DrawViewPyramid(const Transform& t, const Projector& draw) {
    const Vec3 eye = t.position();
    // The pyramid has a fixed size, 0.6 deep with a base 0.6 wide and 1.0 tall, so it shows place
    // and direction but not the camera's field of view.
    const Vec3 f = t.forward() * 0.6f, r = t.right() * 0.3f, u = t.up() * 0.5f;
    // The corners go round the base in order, so joining each to the next draws its four sides and
    // no diagonals.
    const Vec3 corners[4] = {eye + f + r + u, eye + f - r + u, eye + f - r - u, eye + f + r - u};
    for (int i = 0; i < 4; ++i) {
        draw.Line(eye, corners[i], kCamera, 1.5f);
        draw.Line(corners[i], corners[(i + 1) % 4], kCamera, 1.5f);
    }
}

void DrawCameras(Scene& scene, const Camera& seeing, const Projector& draw) {
    for (Camera* camera : scene.FindComponents<Camera>())
        if (camera != &seeing)
            DrawViewPyramid(camera->gameObject().transform(), draw);
    for (VirtualCamera* view : scene.FindComponents<VirtualCamera>())
        DrawViewPyramid(view->gameObject().transform(), draw);
}

void DrawAnchors(Scene& scene, const Projector& draw) {
    scene.ForEachObject([&](GameObject& o) {
        // Having children rules an object out as well, so a bare grouping node gets no cross.
        if (!o.components().empty() || !o.children().empty())
            return;
        const Transform& t = o.transform();
        const Vec3 at = t.position();
        // Red, green and blue stand for right, up and forward.
        draw.Line(at, at + t.right() * 0.2f, IM_COL32(255, 80, 80, 255));
        draw.Line(at, at + t.up() * 0.2f, IM_COL32(80, 255, 80, 255));
        draw.Line(at, at + t.forward() * 0.2f, IM_COL32(80, 80, 255, 255));
    });
}

}  // namespace

void DrawDebugOverlay(Engine& engine, ImDrawList& list, const DebugDrawOptions& options,
                      float displayWidth, float displayHeight) {
    Scene* scene = engine.activeScene();
    if (!scene)
        return;
    const std::vector<Camera*> cameras = scene->EnabledComponents<Camera>();
    if (cameras.empty())
        return;
    // The overlay lines up with the picture only if the scene was rendered through this same
    // camera and at this display size.
    const Camera& camera = *cameras.front();
    const Projector draw(camera, {displayWidth, displayHeight}, list);
    if (options.colliders)
        DrawColliders(*scene, draw);
    // ImGui paints entries in the order they were added, so contact dots land on top of the
    // collider lines.
    if (options.contacts)
        if (const PhysicsWorld* physics = engine.GetSystem<PhysicsWorld>())
            for (const Vec3& p : physics->ContactPoints())
                draw.Dot(p, kContact);
    if (options.navigation)
        DrawNavigation(engine, *scene, draw);
    if (options.cameras)
        DrawCameras(*scene, camera, draw);
    if (options.anchors)
        DrawAnchors(*scene, draw);
}

}  // namespace teller
