/*
 * Keeps the object tree, the cached active state and the ownership of components in step. Parent
 * links live in the transforms while children_ owns the objects, so ReleaseChild and AdoptChild
 * update both. Reparent moves an object by detaching it, handing it to its new place and
 * refreshing the scene last, if its active state changed.
 */
#include "platform/scene/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "platform/scene/Scene.h"

namespace teller {

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() {
    destroySource_.Cancel();
    for (auto& c : components_)
        c->MarkDestroyed();
}

void GameObject::UpdateActiveInHierarchy() {
    const GameObject* up = parent();
    // Reading the direct parent is enough, because its cached value already covers the ancestors
    // above it and updates run from parent to child.
    const bool active = activeSelf_ && (!up || up->activeInHierarchy_);
    if (active == activeInHierarchy_)
        return;  // then its descendants are in line already
    activeInHierarchy_ = active;
    for (const auto& child : children_)
        child->UpdateActiveInHierarchy();
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active)
        return;
    activeSelf_ = active;
    // Under an inactive parent, SetActive(true) changes activeSelf_ but not the state in the
    // hierarchy, so no refresh follows.
    const bool was = activeInHierarchy_;
    UpdateActiveInHierarchy();
    if (scene_ && live_ && was != activeInHierarchy_)
        scene_->RefreshTree(*this);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    // The owner must be set before indexing and refreshing, as both lead to code that reaches the
    // object through it.
    component->owner_ = this;
    Component& c = *component;
    components_.push_back(std::move(component));
    if (scene_)
        scene_->index_.Add(c);
    if (scene_ && live_)
        scene_->Refresh(c);
}

GameObject* GameObject::parent() const {
    return transform_.parent_ ? &transform_.parent_->gameObject() : nullptr;
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const GameObject* o = parent(); o; o = o->parent())
        path = o->name_ + "/" + path;
    return path;
}

std::unique_ptr<GameObject> GameObject::ReleaseChild(GameObject& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](const auto& c) { return c.get() == &child; });
    if (it == children_.end())
        throw std::logic_error("ReleaseChild: not a child of " + Path());
    // Ownership is taken out first, or the erase would destroy the child.
    std::unique_ptr<GameObject> owned = std::move(*it);
    children_.erase(it);
    auto& tc = transform_.children_;
    tc.erase(std::remove(tc.begin(), tc.end(), &child.transform_), tc.end());
    child.transform_.parent_ = nullptr;
    child.UpdateActiveInHierarchy();
    child.NotifyParentChanged();
    return owned;
}

void GameObject::AdoptChild(std::unique_ptr<GameObject> child) {
    child->transform_.parent_ = &transform_;
    transform_.children_.push_back(&child->transform_);
    GameObject& adopted = *child;
    children_.push_back(std::move(child));
    adopted.UpdateActiveInHierarchy();
    if (scene_)
        scene_->TreeChanged();
    adopted.NotifyParentChanged();
}

void GameObject::NotifyParentChanged() {
    // Indexing with a fresh size each turn keeps the loop valid if a hook attaches a component and
    // the vector reallocates.
    for (std::size_t i = 0; i < components_.size(); ++i)
        components_[i]->OnParentChanged();
}

void GameObject::Reparent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent())
        return;
    // Moving under a descendant would close a loop in the tree. The check comes before any change,
    // so a throw here leaves everything in place.
    if (newParent && newParent->transform_.IsChildOf(transform_))
        throw std::logic_error("SetParent: " + newParent->Path() + " lies under " + Path());
    // World values are read while the old parent still applies; detaching changes what they are
    // computed from.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    const bool wasActive = activeInHierarchy();

    // Holds the object alive while it belongs to neither tree.
    std::unique_ptr<GameObject> self;
    if (scene_ && !parent()) {
        self = scene_->Detach(*this);
    } else if (parent()) {
        self = parent()->ReleaseChild(*this);
    } else {
        throw std::logic_error("SetParent: " + Path() + " is a detached root; insert it instead");
    }

    if (newParent) {
        newParent->AdoptChild(std::move(self));
    } else {
        scene_->roots_.push_back(std::move(self));
        scene_->TreeChanged();
    }
    if (keepWorld) {
        transform_.SetRotation(worldRot);
        const Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : Vec3(1);
        // A world scale of 6 under a parent scale of 3 becomes a local scale of 2.
        transform_.SetLocalScale(worldScale / parentScale);
        transform_.SetPosition(worldPos);
    }
    // Compares with the state before detaching, since the release and the adoption may each flip
    // it on the way. A move between two active parents needs no refresh.
    if (scene_ && live_ && wasActive != activeInHierarchy())
        scene_->RefreshTree(*this);
}

}  // namespace teller
