#pragma once
// FieldJson: reads and writes a Reflect list as a JSON object of named values.
//
// Value forms (docs/data-format.md has the whole table): booleans, numbers, strings; a 16-bit
// character as a one-character string; vectors as arrays; rotations as Euler degrees [x, y, z];
// colours as [r, g, b(, a)] or "#RRGGBB(AA)"; enumerations by name; curves as an array of keys
// [time, value(, inTangent, outTangent)] or the path of a curve file; lists as arrays; nested
// structs as objects. References and assets depend on where the data lives (a scene, a template,
// an asset file), so the reader hands them to its context.
//
// Reading is strict: an unknown field, a value of the wrong kind, an integer out of range or an
// unknown enumeration name is a DataError that names the field. Fields absent from the JSON
// keep the values the class gives them.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/reflect/DataError.h"
#include "platform/reflect/Fields.h"

namespace teller {

using ReflectFn = std::function<void(Fields&)>;

// Bounds on what one field may hold (docs/data-format.md, "Limits").
inline constexpr std::size_t kMaxStringBytes = 64 * 1024;
inline constexpr std::size_t kMaxListLength = 100000;

class FieldReadContext {
public:
    virtual ~FieldReadContext() = default;
    // A non-null reference value; may be resolved later, once every object exists.
    virtual void ReadRef(const nlohmann::json& value, const RefField& field,
                         const DataLocation& where) = 0;
    // A non-null asset value (a path under the asset root).
    virtual void ReadAsset(const nlohmann::json& value, const AssetField& field,
                           const DataLocation& where) = 0;
    // The JSON of a curve file named by its path under the asset root.
    virtual nlohmann::json ReadCurveFile(const std::string& path, const DataLocation& where) = 0;
};

class FieldWriteContext {
public:
    virtual ~FieldWriteContext() = default;
    // A non-empty reference, written as the data where it lives can name it.
    virtual nlohmann::json WriteRef(const RefField& field, Object& target,
                                    const DataLocation& where) = 0;
};

// Reads `fields` (a JSON object) into what `reflect` lists. `where.field` names the owner, such
// as the component's type; field names are appended to it.
void ReadFields(const nlohmann::json& fields, const ReflectFn& reflect, FieldReadContext& context,
                const DataLocation& where);
// Reads one value into one field.
void ReadFieldValue(const nlohmann::json& value, const FieldRef& field, FieldReadContext& context,
                    const DataLocation& where);
nlohmann::json WriteFields(const ReflectFn& reflect, FieldWriteContext& context,
                           const DataLocation& where);
nlohmann::json WriteFieldValue(const FieldRef& field, FieldWriteContext& context,
                               const DataLocation& where);

AnimationCurve ReadCurve(const nlohmann::json& value, const DataLocation& where);
nlohmann::json WriteCurve(const AnimationCurve& curve);

// The fields a Reflect lists, in order, as (name, field) pairs pointing into the object.
struct NamedField {
    std::string name;
    FieldRef field;
};
std::vector<NamedField> CollectFields(const ReflectFn& reflect);

// Appends ".name" (or "name" when empty) to a field location.
std::string JoinField(const std::string& owner, std::string_view name);

}  // namespace teller
