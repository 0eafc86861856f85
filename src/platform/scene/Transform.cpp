/*
 * Stores a local pose and works out world values by recursing up the parents on each call, with
 * nothing cached. World setters convert into the parent's space and end in the local setters,
 * which alone count changes. Reparenting is handed to the owning GameObject.
 */
#include "platform/scene/Transform.h"

#include <algorithm>

#include "platform/scene/GameObject.h"

namespace teller {

// Counts each call, even with an equal value. Children's counts stay put although their world pose
// moves.
void Transform::SetLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++changeCount_;
}

void Transform::SetLocalRotation(const Quat& q) {
    // Normalized on each store so that repeated Rotate calls do not drift from unit length.
    localRotation_ = glm::normalize(q);
    ++changeCount_;
}

void Transform::SetLocalScale(Vec3 s) {
    localScale_ = s;
    ++changeCount_;
}

Mat4 Transform::LocalToWorld() const {
    const Mat4 local = LocalMatrix();
    return parent_ ? parent_->LocalToWorld() * local : local;
}

Mat4 Transform::WorldToLocal() const {
    return glm::inverse(LocalToWorld());
}

Vec3 Transform::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    return parent_ ? glm::normalize(parent_->rotation() * localRotation_) : localRotation_;
}

Vec3 Transform::lossyScale() const {
    // Multiplied per axis without regard to rotation, so it is inexact for a rotated child under
    // an unevenly scaled parent.
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void Transform::SetPosition(Vec3 p) {
    SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(const Quat& q) {
    // World is parent * local, so local is inverse(parent) * world.
    SetLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vec3 p, const Quat& q) {
    SetPosition(p);
    SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return Vec3(LocalToWorld() * Vec4(local, 1));
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    return Vec3(WorldToLocal() * Vec4(world, 1));
}

void Transform::LookAt(Vec3 target, Vec3 up) {
    const Vec3 dir = target - position();
    // A target at the object's own position gives no direction, so the rotation is kept.
    if (glm::length(dir) < 1e-6f)
        return;
    SetRotation(math::LookRotation(dir, up));
}

void Transform::Rotate(Vec3 eulerDegrees) {
    SetLocalRotation(localRotation_ * math::FromEuler(eulerDegrees));
}

void Transform::SetParent(Transform* parent, bool keepWorld) {
    owner_.Reparent(parent ? &parent->gameObject() : nullptr, keepWorld);
}

// An empty path gives this transform. Each step takes the first child of that name and never
// backtracks: if two children are called "a" and only the second has "b", "a/b" is null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const auto slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (const Transform* c : at->children_) {
            if (c->owner_.name() == name) {
                next = c;
                break;
            }
        }
        if (!next)
            return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

// A transform counts as a child of itself.
bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &ancestor)
            return true;
    return false;
}

std::size_t Transform::SiblingIndex() const {
    if (!parent_)
        return 0;
    const auto& s = parent_->children_;
    return static_cast<std::size_t>(std::find(s.begin(), s.end(), this) - s.begin());
}

}  // namespace teller
