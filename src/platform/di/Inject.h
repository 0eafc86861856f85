#pragma once
// Injection: finds a class's Construct(...) by its signature and calls it with resolved services.
//
//     class Spawner : public Component {
//     public:
//         void Construct(SpawnFactory& factory, DataHolder& data);
//     };
//
// Parameter kinds: `T&` or `const T&` (the usual form), `T*`, and `Ref<T>` for a component. The
// services are resolved left to right from the container that injects. Construct must be public
// and not overloaded; a class without one is left alone. The container itself lives in
// Container.h.

#include <functional>
#include <tuple>
#include <type_traits>

#include "platform/base/Object.h"
#include "platform/di/Container.h"

namespace teller::di {

namespace detail {

template <class T>
concept HasConstruct = requires {
    &T::Construct;
};

template <class M>
struct ConstructSignature;
template <class C, class R, class... A>
struct ConstructSignature<R (C::*)(A...)> {
    using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct ConstructSignature<R (C::*)(A...) noexcept> {
    using Args = std::tuple<A...>;
};

template <class P>
struct Parameter {
    static_assert(sizeof(P) == 0, "a Construct parameter is T&, const T&, T* or Ref<T>");
};
template <class T>
struct Parameter<T&> {
    using Service = std::remove_const_t<T>;
    using Stored = Service*;
    static Stored Fetch(Container& c, std::string_view who) { return &c.Resolve<Service>(who); }
    static T& Pass(Stored s) { return *s; }
};
template <class T>
struct Parameter<T*> {
    using Service = std::remove_const_t<T>;
    using Stored = Service*;
    static Stored Fetch(Container& c, std::string_view who) { return &c.Resolve<Service>(who); }
    static T* Pass(Stored s) { return s; }
};
template <class T>
struct Parameter<Ref<T>> {
    using Stored = Ref<T>;
    static Stored Fetch(Container& c, std::string_view who) { return Ref<T>(&c.Resolve<T>(who)); }
    static Ref<T> Pass(Stored s) { return s; }
};
template <class T>
struct Parameter<const Ref<T>&> : Parameter<Ref<T>> {};

template <class T, class... A>
void CallWith(T& object, Container& container, std::tuple<A...>*) {
    const std::string who = TypeNameOf<T>();
    // A braced list is evaluated left to right, so services resolve in parameter order.
    std::tuple<typename Parameter<A>::Stored...> services{Parameter<A>::Fetch(container, who)...};
    std::apply([&](auto&... s) { (object.*(&T::Construct))(Parameter<A>::Pass(s)...); }, services);
}

}  // namespace detail

template <class T>
void CallConstruct(T& object, Container& container) {
    if constexpr (detail::HasConstruct<T>) {
        using Args = typename detail::ConstructSignature<decltype(&T::Construct)>::Args;
        detail::CallWith(object, container, static_cast<Args*>(nullptr));
    } else {
        (void)object;
        (void)container;
    }
}

// The registry's injector of a component type; empty when the type has no Construct.
template <class T>
std::function<void(Component&, Container&)> MakeInjector() {
    if constexpr (detail::HasConstruct<T>)
        return [](Component& c, Container& container) {
            CallConstruct(static_cast<T&>(c), container);
        };
    else
        return {};
}

}  // namespace teller::di
