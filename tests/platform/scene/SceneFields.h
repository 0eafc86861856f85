#pragma once
// Sets the authored fields of a component by their names, as a scene file would.

#include <stdexcept>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/reflect/FieldJson.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller::fixture {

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
    if (target && !ref.toObject) {  // the first component of the object of the held type
        Object* component = nullptr;
        for (const auto& c : static_cast<GameObject*>(target)->components())
            if (!component && ref.accepts(c.get()))
                component = c.get();
        target = component;
    }
    ref.set(ref.ref, target);
}

// A reference field: `target` is the object; for a component reference its component is taken.
inline void SetRef(Component& c, std::string_view name, GameObject* target) {
    SetRefField(FindField(c, name), static_cast<Object*>(target));
}

inline void SetRefList(Component& c, std::string_view name,
                       const std::vector<GameObject*>& targets) {
    ListField list = std::get<ListField>(FindField(c, name).value);
    list.resize(list.list, targets.size());
    for (std::size_t i = 0; i < targets.size(); ++i)
        SetRefField(list.at(list.list, i), static_cast<Object*>(targets[i]));
}

}  // namespace teller::fixture
