#pragma once
// ComponentCast: a component as one of its classes or interfaces, for the queries that run every
// frame (GetComponent and the scene's lists).
//
//     if (auto* listener = ComponentCast<PointerListener>(component)) ...
//
// The answer for one concrete class and one asked-for type never changes, so it is worked out
// once (by dynamic_cast) and kept as the offset of that type within the class; later casts add
// the offset. The table is kept per concrete class for the whole process, like the type
// information it stands for; it is safe to use from several threads.

#include <cstddef>
#include <type_traits>
#include <typeinfo>

namespace teller {

class Component;

namespace detail {

using CastProbe = void* (*)(Component*);

// The first `kCastSlots` types asked for get a slot; further ones fall back on the probe.
constexpr std::size_t kCastSlots = 256;
std::size_t NewCastSlot();
// The offset of the asked type within `component`'s class, or null when it is not of that type.
void* CachedCast(Component* component, std::size_t slot, CastProbe probe);

template <class T>
std::size_t CastSlot() {
    static const std::size_t slot = NewCastSlot();
    return slot;
}

}  // namespace detail

template <class T>
T* ComponentCast(Component* component) {
    if (!component)
        return nullptr;
    if constexpr (std::is_same_v<T, Component>) {
        return component;
    } else {
        const detail::CastProbe probe = [](Component* c) -> void* { return dynamic_cast<T*>(c); };
        return static_cast<T*>(detail::CachedCast(component, detail::CastSlot<T>(), probe));
    }
}

template <class T>
const T* ComponentCast(const Component* component) {
    return ComponentCast<T>(const_cast<Component*>(component));
}

}  // namespace teller
