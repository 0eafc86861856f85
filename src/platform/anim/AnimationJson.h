#pragma once
// Reading helpers shared by the animation file parsers, and the error they throw.
//
// Every error names the file and the element, as in
//     "animation/client.animator.json: states.Walk.transitions[0].to: no state named "Wlak"".
// Objects may carry "//" keys as comments; any other key that the format does not know is an
// error, so that a misspelt key is not silently ignored.

#include <nlohmann/json.hpp>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/base/Math.h"

namespace teller {

class AnimationDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class AnimationClip;

namespace anim_json {

// "where.key", or "key" at the top.
std::string Child(std::string_view where, std::string_view key);
// "where[index]".
std::string Item(std::string_view where, std::size_t index);

class Reader {
public:
    explicit Reader(std::string_view file) : file_(file) {}
    std::string_view file() const { return file_; }

    [[noreturn]] void Fail(std::string_view where, std::string_view problem) const;

    // Checks that `value` is an object whose keys are all in `allowed` (or are comments).
    const nlohmann::json& Object(const nlohmann::json& value, std::string_view where,
                                 std::initializer_list<std::string_view> allowed) const;
    // An object of free keys (names chosen by the author), comments left out by the caller.
    const nlohmann::json& Map(const nlohmann::json& value, std::string_view where) const;
    const nlohmann::json& Array(const nlohmann::json& value, std::string_view where) const;
    float Number(const nlohmann::json& value, std::string_view where) const;
    bool Bool(const nlohmann::json& value, std::string_view where) const;
    std::string String(const nlohmann::json& value, std::string_view where) const;

    // The member `key` of `object`, or null when it is absent.
    static const nlohmann::json* Find(const nlohmann::json& object, std::string_view key);
    const nlohmann::json& Require(const nlohmann::json& object, std::string_view where,
                                  std::string_view key) const;

private:
    std::string file_;
};

bool IsComment(std::string_view key);

// Parses a clip object found at `where` of the reader's file; `name` is used in messages.
AnimationClip ReadClip(const Reader& reader, const nlohmann::json& value, std::string_view where,
                       std::string name);

}  // namespace anim_json
}  // namespace teller
