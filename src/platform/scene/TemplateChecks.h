#pragma once
// Checks for Validate: an object or template reference holds the components its user needs, so
// that a reference to the wrong template is refused at load (file, object, field) instead of
// failing when the template is copied.
//
//     void Validate(FieldErrors& errors) const override {
//         RequireComponentOnEach<IDCard>(errors, "idTemplates", idTemplates);
//     }

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/reflect/FieldErrors.h"
#include "platform/scene/GameObject.h"

namespace teller {

// An entry when `target` is set and has no T on its root object. An empty reference passes: the
// user says whether it may be empty.
template <class T>
void RequireComponentOn(FieldErrors& errors, std::string field, const Ref<GameObject>& target) {
    if (const GameObject* o = target.Get(); o && !o->GetComponent<T>())
        errors.Add(std::move(field), fmt::format("\"{}\" has no {}, which this field needs",
                                                 o->name(), T::kTypeName));
}

// The same by registry name, for a user that may not include the component's header.
inline void RequireComponentOn(FieldErrors& errors, std::string field,
                               const Ref<GameObject>& target, std::string_view typeName) {
    const GameObject* o = target.Get();
    if (!o)
        return;
    for (const auto& c : o->components())
        if (c->TypeName() == typeName)
            return;
    errors.Add(std::move(field),
               fmt::format("\"{}\" has no {}, which this field needs", o->name(), typeName));
}

inline void RequireComponentOnEach(FieldErrors& errors, const std::string& field,
                                   const std::vector<Ref<GameObject>>& targets,
                                   std::string_view typeName) {
    for (std::size_t i = 0; i < targets.size(); ++i)
        RequireComponentOn(errors, fmt::format("{}[{}]", field, i), targets[i], typeName);
}

template <class T>
void RequireComponentOnEach(FieldErrors& errors, const std::string& field,
                            const std::vector<Ref<GameObject>>& targets) {
    for (std::size_t i = 0; i < targets.size(); ++i)
        RequireComponentOn<T>(errors, fmt::format("{}[{}]", field, i), targets[i]);
}

}  // namespace teller
