#pragma once
// Transform: an object's pose, local to its parent, with world getters and setters.
//
// Every GameObject has exactly one Transform. The hierarchy (parent and children) lives here;
// the children are owned by their parent GameObject. World values are computed from the chain
// of parents when asked for. SetParent(p, keepWorld = true) keeps the world pose; with false the
// local values are kept and the world pose changes with the new parent.

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/base/Math.h"

namespace teller {

class GameObject;

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    Vec3 localEulerAngles() const { return math::ToEuler(localRotation_); }
    void SetLocalPosition(Vec3 p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(Vec3 s);
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(math::FromEuler(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return math::ToEuler(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(const Quat& q);
    void SetEulerAngles(Vec3 degrees) { SetRotation(math::FromEuler(degrees)); }
    void SetPositionAndRotation(Vec3 p, const Quat& q);

    Vec3 forward() const { return rotation() * math::kForward; }
    Vec3 right() const { return rotation() * math::kRight; }
    Vec3 up() const { return rotation() * math::kUp; }

    Mat4 LocalMatrix() const { return math::Compose(localPosition_, localRotation_, localScale_); }
    Mat4 LocalToWorld() const;
    Mat4 WorldToLocal() const;
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    Vec3 TransformDirection(Vec3 local) const { return rotation() * local; }

    // Turns the object so that its forward points at the target.
    void LookAt(Vec3 target, Vec3 up = math::kUp);
    void Rotate(Vec3 eulerDegrees);  // about the object's own axes

    Transform* parent() const { return parent_; }
    void SetParent(Transform* parent, bool keepWorld = true);
    std::size_t childCount() const { return children_.size(); }
    Transform& GetChild(std::size_t index) const { return *children_[index]; }
    const std::vector<Transform*>& children() const { return children_; }
    // The descendant at a slash-separated path of names, or null.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    std::size_t SiblingIndex() const;

    // Grows whenever this transform's local values change; lets systems notice moves by code.
    std::uint64_t changeCount() const { return changeCount_; }

private:
    friend class GameObject;
    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_ = math::kIdentity;
    Vec3 localScale_{1};
    std::uint64_t changeCount_ = 0;
};

}  // namespace teller
