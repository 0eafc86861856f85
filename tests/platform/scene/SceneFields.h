#pragma once
// Sets the authored fields of a component by their names, as a scene file would.

#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/reflect/FieldJson.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller::testing {

inline FieldRef FindField(Component& c, std::string_view name) {
    for (NamedField& f : CollectFields([&c](Fields& fields) { c.Reflect(fields); }))
        if (f.name == name)
            return f.field;
    throw std::invalid_argument("no field " + std::string(name));
}

template <class T>
void SetField(Component& c, std::string_view name, T value) {
    *std::get<T*>(FindField(c, name).value) = value;
}

inline void SetRefField(FieldRef field, Object* target) {
    RefField& ref = std::get<RefField>(field.value);
    if (target && !ref.toObject)
        target = ref.pick(*static_cast<GameObject*>(target));  // the held component of the object
    ref.set(ref.ref, target);
}

// A reference field: `target` is the object; for a component reference its component is taken.
inline void SetRef(Component& c, std::string_view name, GameObject* target) {
    SetRefField(FindField(c, name), target ? AsObject(*target) : nullptr);
}

inline void SetRefList(Component& c, std::string_view name,
                       const std::vector<GameObject*>& targets) {
    ListField list = std::get<ListField>(FindField(c, name).value);
    list.resize(list.list, targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        SetRefField(list.at(list.list, i), targets[i] ? AsObject(*targets[i]) : nullptr);
}

}  // namespace teller::testing
