#pragma once
// Object and Ref<T>: the weak handle by which one object holds another.
//
// Every GameObject and Component is an Object. A Ref<T> to it reads as empty once the object has
// been destroyed (at the end of the frame in which Destroy was called), so a holder never sees a
// dangling pointer. Raw pointers obtained from a Ref must not outlive the call that got them.

#include <cassert>
#include <memory>
#include <type_traits>

namespace teller {

namespace detail {
struct Life {
    bool alive = true;
};
}  // namespace detail

class Object {
public:
    Object() : life_(std::make_shared<detail::Life>()) {}
    virtual ~Object() { life_->alive = false; }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    bool IsAlive() const { return life_->alive; }
    const std::shared_ptr<detail::Life>& Life() const { return life_; }

protected:
    // Marks every Ref to this object empty; the object itself goes on existing until freed.
    void MarkDestroyed() { life_->alive = false; }

private:
    std::shared_ptr<detail::Life> life_;
};

namespace detail {
// The life of the Object behind a target; an interface that an Object implements works too.
template <class T>
std::shared_ptr<Life> LifeOf(T* target) {
    if (!target)
        return nullptr;
    if constexpr (std::is_base_of_v<Object, T>) {
        return static_cast<const Object*>(target)->Life();
    } else {
        const Object* object = dynamic_cast<const Object*>(target);
        assert(object && "a Ref's target must be an Object");
        return object ? object->Life() : nullptr;
    }
}
}  // namespace detail

// A weak handle to an Object, or to an interface implemented by one.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target), life_(detail::LifeOf(target)) {}
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : target_(other.target_), life_(other.life_) {}

    T* Get() const { return life_ && life_->alive ? target_ : nullptr; }
    T* operator->() const {
        T* t = Get();
        assert(t && "dereferencing an empty Ref");
        return t;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsEmpty() const { return Get() == nullptr; }
    void Reset() { *this = Ref(); }

    // Two refs are equal when they name the same live object, or are both empty.
    template <class U>
    bool operator==(const Ref<U>& other) const {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(const T* other) const { return Get() == other; }

private:
    template <class U>
    friend class Ref;
    T* target_ = nullptr;
    std::shared_ptr<detail::Life> life_;
};

// A Ref of a base type cast down to a derived one; empty when the target is of another type.
template <class T, class U>
Ref<T> RefCast(const Ref<U>& ref) {
    return Ref<T>(dynamic_cast<T*>(ref.Get()));
}

}  // namespace teller
