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

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ComponentIndex.h"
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

    // Queries, answered from the scene's per-type lists (ComponentIndex.h) in tree order. With
    // includeInactive false, only components whose object is active in the hierarchy.
    template <class T>
    T* FindComponent(bool includeInactive = true) const {
        ComponentIndex::List& list = OrderedAll<T>();
        for (const ComponentIndex::Entry& e : list.all)
            if (includeInactive || e.component->gameObject().activeInHierarchy())
                return static_cast<T*>(e.as);
        return nullptr;
    }
    // The first for which `match(T&)` holds.
    template <class T, class F>
    T* FindComponentWhere(F&& match, bool includeInactive = true) const {
        for (const ComponentIndex::Entry& e : OrderedAll<T>().all)
            if ((includeInactive || e.component->gameObject().activeInHierarchy()) &&
                match(*static_cast<T*>(e.as)))
                return static_cast<T*>(e.as);
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindComponents(bool includeInactive = true) const {
        const ComponentIndex::List& list = OrderedAll<T>();
        std::vector<T*> out;
        out.reserve(list.all.size());
        for (const ComponentIndex::Entry& e : list.all)
            if (includeInactive || e.component->gameObject().activeInHierarchy())
                out.push_back(static_cast<T*>(e.as));
        return out;
    }
    // The same without a list of its own: `visit(T&)` for each. It must not add or remove
    // components of that type.
    template <class T, class F>
    void ForEachComponent(F&& visit, bool includeInactive = true) const {
        for (const ComponentIndex::Entry& e : OrderedAll<T>().all)
            if (includeInactive || e.component->gameObject().activeInHierarchy())
                visit(*static_cast<T*>(e.as));
    }
    // The components whose hooks run now (Component::isActiveAndEnabled), in tree order: what a
    // system works on each frame. A copy, so the caller may enable, disable and add as it goes.
    template <class T>
    std::vector<T*> EnabledComponents() const {
        ComponentIndex::List& list = index_.ListOf<T>();
        index_.Order(list.enabled, list.enabledOrdered, list.enabledEpoch, TreeEpoch());
        std::vector<T*> out;
        out.reserve(list.enabled.size());
        for (const ComponentIndex::Entry& e : list.enabled)
            out.push_back(static_cast<T*>(e.as));
        return out;
    }
    // The first of them, or null; and each of them, without a list of its own. `visit(T&)` must
    // not enable, disable, add or remove components of that type.
    template <class T>
    T* FirstEnabled() const {
        ComponentIndex::List& list = index_.ListOf<T>();
        index_.Order(list.enabled, list.enabledOrdered, list.enabledEpoch, TreeEpoch());
        return list.enabled.empty() ? nullptr : static_cast<T*>(list.enabled.front().as);
    }
    template <class T, class F>
    void ForEachEnabled(F&& visit) const {
        ComponentIndex::List& list = index_.ListOf<T>();
        index_.Order(list.enabled, list.enabledOrdered, list.enabledEpoch, TreeEpoch());
        for (const ComponentIndex::Entry& e : list.enabled)
            visit(*static_cast<T*>(e.as));
    }
    // The same into a list the caller keeps, so that a system asking every frame allocates
    // nothing once the list has grown.
    template <class T>
    void EnabledComponents(std::vector<T*>& out) const {
        ComponentIndex::List& list = index_.ListOf<T>();
        index_.Order(list.enabled, list.enabledOrdered, list.enabledEpoch, TreeEpoch());
        out.clear();
        for (const ComponentIndex::Entry& e : list.enabled)
            out.push_back(static_cast<T*>(e.as));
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

    // Moves on whenever a component enters or leaves the scene or objects are added or moved
    // (a rename aside), so a lookup by type or path can be kept until it does.
    std::uint64_t structureVersion() const { return treeVersion_ + index_.changes(); }

    // Where errors thrown by hooks go; the engine routes them to its log.
    void SetErrorHandler(std::function<void(std::string_view)> handler) {
        errorHandler_ = std::move(handler);
    }

private:
    friend class GameObject;
    template <class T>
    ComponentIndex::List& OrderedAll() const {
        ComponentIndex::List& list = index_.ListOf<T>();
        index_.Order(list.all, list.allOrdered, list.allEpoch, TreeEpoch());
        return list;
    }
    // Objects were added or moved: tree order is worked out again at the next query.
    void TreeChanged() {
        treeChanged_ = true;
        ++treeVersion_;
    }
    std::uint64_t TreeEpoch() const;
    void IndexTree(GameObject& root);
    void UnindexTree(GameObject& root);
    using Hook = void (Component::*)();
    void Call(Component& component, Hook hook);
    // Where in live_ the components are that may have a frame hook (not yet found to be the
    // base's empty one), in live_'s order; live_ has been read up to `scanned`. Most components
    // have none of the frame hooks, so a pass reads only these. Built again when live_ is
    // compacted.
    struct HookList {
        std::vector<std::uint32_t> at;
        std::size_t scanned = 0;
    };
    void RunEach(Hook hook, unsigned char emptyBit, HookList& list);
    void Compact();
    void Teardown(GameObject& root);
    static void SetSceneOfTree(GameObject& root, Scene* scene, bool live);
    std::unique_ptr<GameObject> Detach(GameObject& object);

    std::string name_;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    mutable ComponentIndex index_;
    mutable bool treeChanged_ = false;
    mutable std::uint64_t treeEpoch_ = 1;
    std::uint64_t treeVersion_ = 0;
    std::vector<Component*> live_;  // enabled components; null where one was disabled mid-frame
    bool needsCompact_ = false;
    HookList fixedUpdates_, updates_, lateUpdates_;
    std::size_t startScanned_ = 0;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::function<void(std::string_view)> errorHandler_;
};

}  // namespace teller
