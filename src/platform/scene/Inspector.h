#pragma once
// Inspector: reads and sets reflected fields by a dotted path, for play scripts and debug tools.
//
// The path starts at a root (a component, a plain service with Reflect, or an object) and names
// fields one after the other:
//
//     Read(root, "Money")                   // a field of the root
//     Read(root, "Client.IsIDCorrect")      // through a Ref field to its target's fields
//     Read(root, "MoveInPoints[1].active")  // a list element, then a pseudo-field
//
// A derived class's Reflect lists its base's fields too, so base fields are reached the same way.
// A field may also be named by its property's spelling, first letter in upper case
// (`id.ClientName` reads the field `clientName`) when no field has that exact name.
// Pseudo-fields: `active` (an object's own active flag; of a component, its object's),
// `activeInHierarchy`, `name`, and the read-only `localPosition` and `position` of an object (of a
// component, its object's), `enabled` of a component, `count` of a list,
// `x y z w` of a vector and `r g b a` of a colour. After an object, a component type name or a
// child name goes on to that component or child. Reading through an empty reference gives null.
//
// Values are printable: null, integer, number, boolean or text. Vectors, rotations (Euler
// degrees) and colours read as "(1, 2, 3)"; enumerations as their names; references as the
// target's path; assets as their path. Setting takes the same forms for scalars, text, 16-bit
// characters, enumerations (by name) and null (clears a reference). A bad path or value is an
// InspectError naming the path.

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "platform/reflect/Fields.h"

namespace teller {

class Component;
class GameObject;

using InspectValue = std::variant<std::monostate, std::int64_t, double, bool, std::string>;

// "null", "true", "12", "0.5", or the text itself.
std::string FormatInspectValue(const InspectValue& value);

class InspectError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct InspectRoot {
    std::string typeName;
    std::function<void(Fields&)> reflect;  // may be empty: a root without fields
    Component* component = nullptr;
    GameObject* object = nullptr;  // set for an object root (then reflect is empty)

    static InspectRoot Of(Component& component);
    static InspectRoot Of(GameObject& object);
};

InspectValue Read(const InspectRoot& root, std::string_view path);
// The object a path names: an object, a component's object, or the target of a reference
// (null when it is empty or the path names a value).
GameObject* ObjectAt(const InspectRoot& root, std::string_view path);
// The field a path ends at, or empty when it ends at an object, a component or a pseudo-field.
std::optional<FieldRef> FieldAt(const InspectRoot& root, std::string_view path);
void Write(const InspectRoot& root, std::string_view path, const InspectValue& value);

}  // namespace teller
