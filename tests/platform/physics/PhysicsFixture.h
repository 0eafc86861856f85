#pragma once
// A real engine with a physics world and helpers to put bodies into its scene.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsListeners.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller::fixture {

enum class Motion { Static, Dynamic, Kinematic };

// Writes "<object>: <what> <other>" for every contact and trigger call into a shared list that
// outlives the object.
struct ContactLog : Component, CollisionListener, TriggerListener {
    TELLER_COMPONENT(ContactLog)
    std::vector<std::string>* lines = nullptr;
    void Write(const char* what, const GameObject& other) {
        lines->push_back(gameObject().name() + ": " + what + " " + other.name());
    }
    void OnCollisionEnter(const Collision& c) override { Write("hit", c.gameObject); }
    void OnCollisionExit(const Collision& c) override { Write("unhit", c.gameObject); }
    void OnTriggerEnter(Collider& other) override { Write("enter", other.gameObject()); }
    void OnTriggerExit(Collider& other) override { Write("exit", other.gameObject()); }
};

// Moves its object by code every frame, as a tween would.
struct Mover : Component {
    TELLER_COMPONENT(Mover)
    Vec3 velocity{0};
    void Update() override {
        transform().SetPosition(transform().position() + velocity * engine().time().deltaTime());
    }
};

// Calls a function in every FixedUpdate.
struct FixedDriver : Component {
    TELLER_COMPONENT(FixedDriver)
    std::function<void()> onFixed;
    void FixedUpdate() override {
        if (onFixed)
            onFixed();
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    static constexpr float kStep = 0.02f;

    PhysicsTest() {
        EngineOptions options;
        options.seed = 1;
        options.seeded = true;
        engine = std::make_unique<Engine>(options);
        physics = &engine->EmplaceSystem<PhysicsWorld>();
        scene = &engine->NewScene("Physics");
    }

    // Runs frames of one fixed step each.
    void Run(int frames) {
        for (int i = 0; i < frames; ++i)
            engine->Frame(kStep);
    }

    // A box (or a sphere when radius > 0) built before it goes live, so its first registration
    // already sees every field.
    std::unique_ptr<GameObject> Make(std::string name, Vec3 position, Motion motion,
                                     Vec3 size = Vec3(1), float radius = 0) {
        auto object = std::make_unique<GameObject>(std::move(name));
        object->transform().SetPosition(position);
        if (motion != Motion::Static) {
            auto& body = object->AddComponent<Rigidbody>();
            body.isKinematic = motion == Motion::Kinematic;
        }
        if (radius > 0)
            object->AddComponent<SphereCollider>().radius = radius;
        else
            object->AddComponent<BoxCollider>().size = size;
        return object;
    }

    GameObject& Place(std::unique_ptr<GameObject> object, GameObject* parent = nullptr) {
        GameObject& placed = scene->Insert(std::move(object), parent);
        scene->Awaken(placed);
        return placed;
    }

    GameObject& Floor() { return Place(Make("Floor", {0, -0.5f, 0}, Motion::Static, {40, 1, 40})); }

    ContactLog& Log(GameObject& object) {
        auto& log = object.AddComponent<ContactLog>();
        log.lines = &lines;
        return log;
    }

    int Count(const std::string& line) const {
        int n = 0;
        for (const auto& l : lines)
            n += l == line ? 1 : 0;
        return n;
    }

    std::unique_ptr<Engine> engine;
    PhysicsWorld* physics = nullptr;
    Scene* scene = nullptr;
    std::vector<std::string> lines;
};

}  // namespace teller::fixture
