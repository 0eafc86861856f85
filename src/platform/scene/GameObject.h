#pragma once
// GameObject: a named node of a scene with an active flag, a Transform and components.
//
// A GameObject belongs to a Scene, or to no scene while it is a template (or is being built).
// Its children are owned by it. Objects are destroyed through Scene::Destroy, which takes effect
// at the end of the frame; until then the object goes on as before.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Cancellation.h"
#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/scene/ComponentCast.h"
#include "platform/scene/Transform.h"

namespace teller {

class Scene;

class GameObject : public Object {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    Scene* scene() const { return scene_; }

    bool activeSelf() const { return activeSelf_; }
    // Active, and every ancestor too; kept up to date, not worked out at each ask.
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Adds a component. On a live object that is active, its OnCreate and OnEnable run now.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    void Attach(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()))
                out.push_back(t);
        return out;
    }
    // Searches this object and its descendants, depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy())
            return nullptr;
        if (T* t = GetComponent<T>())
            return t;
        for (const auto& child : children_)
            if (T* t = child->GetComponentInChildren<T>(includeInactive))
                return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    GameObject* parent() const;
    // Slash-separated names from the top of the hierarchy, for messages and scene references.
    std::string Path() const;

    // Cancelled at the end of the frame in which this object (or an ancestor) is destroyed.
    CancellationToken DestroyToken() const { return destroySource_.Token(); }
    bool isDestroyPending() const { return destroyPending_; }
    // Lifecycle has started: the object is in a scene and its components got (or will get) hooks.
    bool isLive() const { return live_; }

    // Moves this object under `parent` (null: the scene's top level). Used by Transform::SetParent.
    void Reparent(GameObject* parent, bool keepWorld);

    // Detaches a child from this object, handing its ownership to the caller.
    std::unique_ptr<GameObject> ReleaseChild(GameObject& child);
    void AdoptChild(std::unique_ptr<GameObject> child);
    // Tells its components they stand under another parent now.
    void NotifyParentChanged();

    // Where this object stands in its scene's tree, parents before children (Scene keeps it).
    std::uint64_t treeOrder() const { return treeOrder_; }

    // Visits this object and every descendant, parents before children.
    template <class F>
    void ForEachInTree(F&& visit) {
        visit(*this);
        for (std::size_t i = 0; i < children_.size(); ++i)
            children_[i]->ForEachInTree(visit);
    }
    // The same over the objects switched on themselves, under parents that all are: what
    // starts active in a scene that is read but not yet running, whose activeInHierarchy is
    // not worked out yet.
    template <class F>
    void ForEachActiveSelfInTree(F&& visit) const {
        if (!activeSelf_)
            return;
        visit(*this);
        for (const auto& child : children_)
            child->ForEachActiveSelfInTree(visit);
    }

private:
    friend class Scene;
    // Brings activeInHierarchy of this object and its descendants in line with their parents.
    void UpdateActiveInHierarchy();
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) {
        if (!includeInactive && !activeInHierarchy())
            return;
        for (const auto& c : components_)
            if (auto* t = ComponentCast<T>(c.get()))
                out.push_back(t);
        for (const auto& child : children_)
            child->CollectInChildren<T>(out, includeInactive);
    }

    std::string name_;
    Transform transform_;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool live_ = false;
    bool destroyPending_ = false;
    bool tearingDown_ = false;  // its components are being disabled and destroyed
    CancellationSource destroySource_;
    std::uint64_t treeOrder_ = 0;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

}  // namespace teller
