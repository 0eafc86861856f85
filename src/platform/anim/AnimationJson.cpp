/*
 * Checks JSON values as they are read and builds the element paths that errors quote. The checking
 * methods return the value or its converted form, or throw through Fail, so parsers can chain
 * calls without testing results. Returned references and pointers lead into the caller's document
 * and last only as long as it does.
 */
#include "platform/anim/AnimationJson.h"

#include <fmt/format.h>

#include <cmath>
#include <string>

namespace teller::anim_json {

std::string Child(std::string_view where, std::string_view key) {
    // Avoids a leading dot at the top level: an empty `where` with "length" gives "length", while
    // "parts" with "Body" gives "parts.Body".
    if (where.empty())
        return std::string(key);
    return fmt::format("{}.{}", where, key);
}

std::string Item(std::string_view where, std::size_t index) {
    return fmt::format("{}[{}]", where, index);
}

bool IsComment(std::string_view key) {
    // substr shortens the count for short keys, so "" and "/" are simply not comments.
    return key.substr(0, 2) == "//";
}

void Reader::Fail(std::string_view where, std::string_view problem) const {
    if (where.empty())
        throw AnimationDataError(fmt::format("{}: {}", file_, problem));
    throw AnimationDataError(fmt::format("{}: {}: {}", file_, where, problem));
}

const nlohmann::json& Reader::Object(const nlohmann::json& value, std::string_view where,
                                     std::initializer_list<std::string_view> allowed) const {
    if (!value.is_object())
        Fail(where, fmt::format("expected an object, found {}", value.type_name()));
    for (const auto& [key, member] : value.items()) {
        if (IsComment(key))
            continue;
        bool known = false;
        for (std::string_view a : allowed)
            known = known || a == key;
        if (!known) {
            // The list is built only for the message. For an event it reads "time", "call", each
            // in quotes.
            std::string list;
            for (std::string_view a : allowed)
                list += fmt::format("{}\"{}\"", list.empty() ? "" : ", ", a);
            Fail(Child(where, key), fmt::format("unknown key (expected one of {})", list));
        }
    }
    return value;
}

const nlohmann::json& Reader::Map(const nlohmann::json& value, std::string_view where) const {
    if (!value.is_object())
        Fail(where, fmt::format("expected an object, found {}", value.type_name()));
    return value;
}

const nlohmann::json& Reader::Array(const nlohmann::json& value, std::string_view where) const {
    if (!value.is_array())
        Fail(where, fmt::format("expected an array, found {}", value.type_name()));
    return value;
}

float Reader::Number(const nlohmann::json& value, std::string_view where) const {
    // Integers pass as well as fractions, so 1 and 1.0 are both accepted.
    if (!value.is_number())
        Fail(where, fmt::format("expected a number, found {}", value.type_name()));
    const double d = value.get<double>();
    if (!std::isfinite(d))
        Fail(where, "expected a finite number");
    return static_cast<float>(d);
}

bool Reader::Bool(const nlohmann::json& value, std::string_view where) const {
    if (!value.is_boolean())
        Fail(where, fmt::format("expected true or false, found {}", value.type_name()));
    return value.get<bool>();
}

std::string Reader::String(const nlohmann::json& value, std::string_view where) const {
    if (!value.is_string())
        Fail(where, fmt::format("expected a string, found {}", value.type_name()));
    return value.get<std::string>();
}

const nlohmann::json* Reader::Find(const nlohmann::json& object, std::string_view key) {
    const auto it = object.find(key);
    // Null means absent. A key that is present with the JSON value null still gives a pointer, and
    // the type check that follows rejects it.
    return it == object.end() ? nullptr : &*it;
}

const nlohmann::json& Reader::Require(const nlohmann::json& object, std::string_view where,
                                      std::string_view key) const {
    if (const nlohmann::json* found = Find(object, key))
        return *found;
    // Fail does not return, so this path needs no return value. The error names the enclosing
    // object, since the missing member has no place of its own.
    Fail(where, fmt::format("missing \"{}\"", key));
}

}  // namespace teller::anim_json
