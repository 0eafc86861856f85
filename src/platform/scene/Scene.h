#pragma once
// Scene: owns a tree of GameObjects and runs their components' hooks.
//
// Objects enter a scene in two ways. CreateObject makes a live object at once. Insert places a
// tree that was built elsewhere (loaded from a file, copied from a template) without starting it,
// so that its components can be injected first; Awaken then starts the lifecycle of the tree.
//
// A scene also holds templates: object trees that are never part of the scene, from which
// copies are made. Destroy takes effect at FlushDestroyed, which the engine calls at the end of
// each frame; a scene that is itself destroyed disables and destroys everything it holds.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/GameObject.h"

namespace teller {

class Engine;

class Scene {
public:
    explicit Scene(std::string name, Engine* engine = nullptr);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    const std::string& name() const { return name_; }
    Engine* engine() const { return engine_; }
    void AttachEngine(Engine* engine) { engine_ = engine; }

    GameObject& CreateObject(std::string name, GameObject* parent = nullptr);
    GameObject& Insert(std::unique_ptr<GameObject> root, GameObject* parent = nullptr);
    void Awaken(GameObject& root);
    void AwakenAll();
    void Destroy(GameObject& object);
    void FlushDestroyed();

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // The object at a slash-separated path from the top level, inactive objects included.
    GameObject* FindObject(std::string_view path) const;

    template <class T>
    T* FindComponent(bool includeInactive = true) const {
        for (const auto& root : roots_)
            if (T* t = root->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = true) const {
        std::vector<T*> out;
        for (const auto& root : roots_) {
            auto some = root->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), some.begin(), some.end());
        }
        return out;
    }
    void ForEachObject(const std::function<void(GameObject&)>& visit) const;

    GameObject& AddTemplate(std::unique_ptr<GameObject> root);
    GameObject* FindTemplate(std::string_view name) const;
    const std::vector<std::unique_ptr<GameObject>>& templates() const { return templates_; }

    // Frame hooks, called by the engine.
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();

    // Brings a component's hooks in line with its object's state; used by GameObject.
    void Refresh(Component& component);
    void RefreshTree(GameObject& root);

    // Where errors thrown by hooks go; the engine routes them to its log.
    void SetErrorHandler(std::function<void(std::string_view)> handler) {
        errorHandler_ = std::move(handler);
    }

private:
    friend class GameObject;
    using Hook = void (Component::*)();
    void Call(Component& component, Hook hook);
    void RunEach(Hook hook);
    void Compact();
    void Teardown(GameObject& root);
    static void SetSceneOfTree(GameObject& root, Scene* scene, bool live);
    std::unique_ptr<GameObject> Detach(GameObject& object);

    std::string name_;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<Component*> live_;  // enabled components; null where one was disabled mid-frame
    bool needsCompact_ = false;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::function<void(std::string_view)> errorHandler_;
};

}  // namespace teller
