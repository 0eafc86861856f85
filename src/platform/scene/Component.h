#pragma once
// Component: behaviour attached to a GameObject.
//
// Lifecycle, in order: injection (Construct, by the container) always first; OnCreate once, when
// the object is first active in the hierarchy; OnEnable each time the component becomes enabled
// and active; OnStart once, before its first Update; then FixedUpdate, Update and LateUpdate each
// frame while enabled and active; OnDisable when it stops being so; OnDestroy once, at the end of
// the frame in which its object was destroyed, after which every Ref to it reads as empty.
//
// A component class declares its registry name with TELLER_COMPONENT(Type) in a public section of
// its body and registers itself once with TELLER_REGISTER_COMPONENT(Type) in its .cpp file.

#include <cstddef>
#include <string_view>

#include "platform/base/Cancellation.h"
#include "platform/base/Object.h"
#include "platform/reflect/Fields.h"

namespace teller {

class AnimationEvents;
class FieldErrors;
class Engine;
class GameObject;
class Scene;
class Transform;
namespace detail {
struct CastAccess;
}

#define TELLER_COMPONENT(Type)                           \
    static constexpr std::string_view kTypeName = #Type; \
    std::string_view TypeName() const override {         \
        return kTypeName;                                \
    }

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    virtual std::string_view TypeName() const = 0;
    // Lists the authored fields. Derived classes call their base's Reflect first.
    virtual void Reflect(Fields&) {}
    // Lists the operations that animation clips may call by name (platform/anim/AnimationEvents.h).
    virtual void ReflectAnimationEvents(AnimationEvents&) {}
    // Checks the authored fields once they and their references are read (FieldErrors.h).
    virtual void Validate(FieldErrors&) const {}

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    Scene& scene() const;
    Engine& engine() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy and alive in a scene.
    bool isActiveAndEnabled() const { return lifecycleEnabled_; }
    // Cancelled when this component's object is destroyed.
    CancellationToken DestroyToken() const;

    // A component whose sequences wait derives from SequenceComponent (platform/runtime).

protected:
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The base versions do nothing but note that the class has none of its own, so that the
    // scene stops calling them: an override never calls them.
    virtual void FixedUpdate() { emptyHooks_ |= kNoFixedUpdate; }
    virtual void Update() { emptyHooks_ |= kNoUpdate; }
    virtual void LateUpdate() { emptyHooks_ |= kNoLateUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Its object was put under another parent (or became a root), whether it is live or not.
    virtual void OnParentChanged() {}

private:
    friend class ComponentIndex;
    friend struct detail::CastAccess;
    friend class GameObject;
    friend class Scene;
    GameObject* owner_ = nullptr;
    std::size_t indexSlot_ = ~std::size_t{0};  // where the scene's index holds it
    mutable void* castTable_ = nullptr;        // what ComponentCast knows of this class
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool lifecycleEnabled_ = false;
    bool destroyed_ = false;
    enum : unsigned char { kNoFixedUpdate = 1, kNoUpdate = 2, kNoLateUpdate = 4 };
    unsigned char emptyHooks_ = 0;  // frame hooks found to be the base's empty ones
};

}  // namespace teller
