#pragma once
// Fields: the one list of a class's authored fields.
//
// A component (or any plain class that is authored) lists its fields once:
//
//     void Reflect(Fields& f) override {
//         Base::Reflect(f);
//         f("fadeDuration", fadeDuration);
//         f("imageToFade", imageToFade);
//     }
//
// The same list serves JSON loading, template copies, play-script paths and debug dumps; each of
// those is a FieldVisitor. Supported kinds: bool, int, other integers (IntegerField: 8 to 64 bits,
// but not std::uint64_t), float, double, char16_t, std::string, Vec2/3/4,
// Quat (authored as Euler degrees), Color, AnimationCurve, enumerations with names (TELLER_ENUM),
// Ref<GameObject>, Ref<T> of a component type, Asset<T>, nested structs that have
// `void Reflect(Fields&)`, and std::vector / std::array of any of these.
//
// A value that is computed rather than held (money read from the save file) is a property: a
// getter and a setter, listed with `f.Property<int>("Money", getter, setter)`. Every visitor
// reads it through the getter and writes it through the setter; nothing points at a temporary.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "platform/base/AnimationCurve.h"
#include "platform/base/Color.h"
#include "platform/base/Math.h"
#include "platform/base/Object.h"
#include "platform/reflect/Asset.h"

namespace teller {

class GameObject;
class Component;

// Names of an enumeration's values, in value order from 0. Declare with TELLER_ENUM.
template <class E>
struct EnumNames;

#define TELLER_ENUM(E, ...)                                                                    \
    template <>                                                                                \
    struct teller::EnumNames<E> {                                                              \
        static constexpr std::array kNames = {__VA_ARGS__};                                    \
        static std::span<const char* const> Names() { return {kNames.data(), kNames.size()}; } \
    }

struct EnumField {
    int (*get)(const void*);
    void (*set)(void*, int);
    std::span<const char* const> names;
    void* value;
};

// A Ref to a GameObject or to a component of a given type.
struct RefField {
    bool toObject;                           // Ref<GameObject>
    const std::type_info* type;              // the component type held, for messages and checks
    std::string_view typeName;               // registry name of that type, empty for GameObject
    Object* (*get)(const void* ref);         // the target, or null
    void (*set)(void* ref, Object* target);  // target must be of the held type, or null
    bool (*accepts)(Object* target);         // whether the target is of the held type
    void* ref;
};

struct AssetField {
    std::string_view kind;       // the asset kind, such as "material" or "texture"
    const std::type_info* type;  // the asset's C++ type, so a loader of another type is refused
    AssetHandle* handle;
};

// An integer of a width other than int, with the range the type holds.
struct IntegerField {
    std::int64_t (*get)(const void*);
    void (*set)(void*, std::int64_t);
    std::int64_t min;
    std::int64_t max;
    void* value;
};

struct FieldRef;

// A type-erased std::vector or std::array.
struct ListField {
    std::size_t (*size)(const void*);
    bool (*resize)(void*, std::size_t);  // false for a fixed-size array asked for another size
    FieldRef (*at)(void*, std::size_t);
    void* list;
};

struct StructField {
    void (*reflect)(void*, class Fields&);
    void* value;
};

// A computed value. `get` reads the current value into a buffer the property owns and returns a
// field of a plain kind on it; `set` writes that buffer through the setter (empty: read only).
// The buffer lives as long as any copy of the property.
struct PropertyField {
    std::function<FieldRef()> get;
    std::function<void()> set;
};

using FieldValue = std::variant<bool*, int*, float*, char16_t*, std::string*, Vec2*, Vec3*, Vec4*,
                                Quat*, Color*, AnimationCurve*, EnumField, RefField, AssetField,
                                ListField, StructField, IntegerField, double*, PropertyField>;

struct FieldRef {
    FieldValue value;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;
    virtual void Visit(std::string_view name, FieldRef field) = 0;
};

template <class T>
FieldRef MakeFieldRef(T& value);

class Fields {
public:
    explicit Fields(FieldVisitor& visitor) : visitor_(visitor) {}
    template <class T>
    Fields& operator()(std::string_view name, T& value) {
        visitor_.Visit(name, MakeFieldRef(value));
        return *this;
    }
    // A computed value of kind T. `set` may be null for a read-only value.
    template <class T, class Get, class Set>
    Fields& Property(std::string_view name, Get get, Set set) {
        auto buffer = std::make_shared<T>();
        PropertyField p;
        p.get = [buffer, get]() {
            *buffer = get();
            return MakeFieldRef(*buffer);
        };
        if constexpr (!std::is_null_pointer_v<Set>)
            p.set = [buffer, set]() { set(*buffer); };
        visitor_.Visit(name, FieldRef{std::move(p)});
        return *this;
    }

private:
    FieldVisitor& visitor_;
};

namespace detail {

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};
template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {
    using Target = T;
};

template <class T>
concept Reflectable = requires(T& t, Fields& f) {
    t.Reflect(f);
};

template <class T>
std::string_view TypeNameOf() {
    if constexpr (requires { T::kTypeName; })
        return T::kTypeName;
    else
        return {};
}

}  // namespace detail

template <class T>
FieldRef MakeFieldRef(T& value) {
    using V = std::remove_cv_t<T>;
    if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int> || std::is_same_v<V, float> ||
                  std::is_same_v<V, char16_t> || std::is_same_v<V, std::string> ||
                  std::is_same_v<V, Vec2> || std::is_same_v<V, Vec3> || std::is_same_v<V, Vec4> ||
                  std::is_same_v<V, Quat> || std::is_same_v<V, Color> ||
                  std::is_same_v<V, AnimationCurve> || std::is_same_v<V, double>) {
        return {&value};
    } else if constexpr (std::is_integral_v<V> && !std::is_same_v<V, char> &&
                         !std::is_same_v<V, wchar_t> && !std::is_same_v<V, char8_t> &&
                         !std::is_same_v<V, char32_t> && !std::is_same_v<V, std::uint64_t>) {
        return {IntegerField{
            [](const void* v) { return static_cast<std::int64_t>(*static_cast<const V*>(v)); },
            [](void* v, std::int64_t i) { *static_cast<V*>(v) = static_cast<V>(i); },
            static_cast<std::int64_t>(std::numeric_limits<V>::min()),
            static_cast<std::int64_t>(std::numeric_limits<V>::max()), &value}};
    } else if constexpr (std::is_enum_v<V>) {
        return {EnumField{[](const void* v) { return static_cast<int>(*static_cast<const V*>(v)); },
                          [](void* v, int i) { *static_cast<V*>(v) = static_cast<V>(i); },
                          EnumNames<V>::Names(), &value}};
    } else if constexpr (detail::IsRef<V>::value) {
        using Target = typename detail::IsRef<V>::Target;
        return {RefField{
            std::is_same_v<Target, GameObject>, &typeid(Target), detail::TypeNameOf<Target>(),
            [](const void* r) -> Object* { return static_cast<const V*>(r)->Get(); },
            [](void* r, Object* o) { *static_cast<V*>(r) = V(dynamic_cast<Target*>(o)); },
            [](Object* o) { return dynamic_cast<Target*>(o) != nullptr; }, &value}};
    } else if constexpr (std::is_base_of_v<AssetHandle, V>) {
        return {AssetField{V::kKind, &typeid(typename V::Type), &value}};
    } else if constexpr (detail::IsVector<V>::value) {
        return {ListField{
            [](const void* l) { return static_cast<const V*>(l)->size(); },
            [](void* l, std::size_t n) {
                static_cast<V*>(l)->resize(n);
                return true;
            },
            [](void* l, std::size_t i) { return MakeFieldRef((*static_cast<V*>(l))[i]); }, &value}};
    } else if constexpr (detail::IsArray<V>::value) {
        return {ListField{
            [](const void* l) { return static_cast<const V*>(l)->size(); },
            [](void* l, std::size_t n) { return static_cast<V*>(l)->size() == n; },
            [](void* l, std::size_t i) { return MakeFieldRef((*static_cast<V*>(l))[i]); }, &value}};
    } else if constexpr (detail::Reflectable<V>) {
        return {StructField{[](void* v, Fields& f) { static_cast<V*>(v)->Reflect(f); }, &value}};
    } else {
        static_assert(sizeof(V) == 0, "this type cannot be a reflected field");
    }
}

}  // namespace teller
