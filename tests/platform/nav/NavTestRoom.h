#pragma once
// A room to walk in: an engine with a navigation system whose geometry comes from triangles
// the test writes, and helpers to run frames and follow an agent.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/runtime/Engine.h"

namespace teller::navtest {

// Box footprint on the floor, for "never walked through" checks.
struct Footprint {
    Vec3 min;
    Vec3 max;
    bool Contains(Vec3 p) const { return p.x > min.x && p.x < max.x && p.z > min.z && p.z < max.z; }
};

// Hands the navigation system whatever triangles the test holds at the time of a build.
class TestGeometrySource : public NavGeometrySource {
public:
    explicit TestGeometrySource(const NavGeometry& geometry) : geometry_(geometry) {}
    void Gather(const Scene&, NavGeometry& out) const override { out.Append(geometry_); }

private:
    const NavGeometry& geometry_;
};

class NavRoom : public ::testing::Test {
protected:
    static constexpr float kDt = 1.0f / 60.0f;
    // The floor: 12 m along x, 16 m along z, top at y = 0.
    static constexpr Vec3 kFloorMin{-6, -0.2f, -8};
    static constexpr Vec3 kFloorMax{6, 0, 8};

    NavRoom() {
        nav = &engine.EmplaceSystem<NavigationSystem>(engine);
        nav->AddGeometrySource(std::make_unique<TestGeometrySource>(geometry));
        AppendBox(geometry.walkable, kFloorMin, kFloorMax);
        scene = &engine.NewScene("Room");
    }

    Footprint AddObstacle(Vec3 min, Vec3 max) {
        AppendBox(geometry.obstacles, min, max);
        return {min, max};
    }

    NavMeshAgent& SpawnAgent(Vec3 at, float speed = 3.5f) {
        GameObject& object = scene->CreateObject("Agent");
        object.transform().SetPosition(at);
        NavMeshAgent& agent = object.AddComponent<NavMeshAgent>();
        agent.SetSpeed(speed);
        return agent;
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            engine.Frame(kDt);
    }

    // Runs frames until `done` holds, recording the agent's position after every frame.
    // Returns false if it did not hold within `maxFrames`.
    bool RunUntil(const std::function<bool()>& done, const NavMeshAgent* agent = nullptr,
                  int maxFrames = 60 * 60) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            engine.Frame(kDt);
            if (agent)
                trail.push_back(agent->transform().position());
        }
        return done();
    }

    // Whether any point of the recorded trail, or of the straight steps between, lies inside.
    bool TrailCrosses(const Footprint& footprint) const {
        for (std::size_t i = 1; i < trail.size(); ++i)
            for (int k = 0; k <= 10; ++k)
                if (footprint.Contains(glm::mix(trail[i - 1], trail[i], k / 10.0f)))
                    return true;
        return false;
    }

    Engine engine{EngineOptions{1, true}};
    NavGeometry geometry;
    NavigationSystem* nav = nullptr;
    Scene* scene = nullptr;
    std::vector<Vec3> trail;
};

}  // namespace teller::navtest
