/*
 * Builds a controller from parsed JSON and turns the names in it into indices and shared clips.
 * FromJson works in an order that its lookups depend on: parameters and clips, then the names of
 * the states, then each state's clip, parts and transitions, and last the any-state transitions
 * and the default state. The helper readers look names up in the controller under construction, so
 * whatever they refer to must already be in it. Problems go to Reader::Fail with the element's
 * path, and the code after those calls counts on Fail not returning.
 */
#include "platform/anim/AnimatorController.h"

#include <fmt/format.h>

#include <cstdlib>
#include <map>

#include "platform/anim/AnimationJson.h"

namespace teller {

// These words are both what ReadKind accepts in a file and what the error messages show, so
// changing one changes the file format.
std::string_view ParameterKindName(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Bool:
            return "bool";
        case ParameterKind::Trigger:
            return "trigger";
        case ParameterKind::Float:
            return "float";
        case ParameterKind::Int:
            return "int";
    }
    return "?";
}

// Returns the first exact match, case included. Transitions and defaultState store such indices,
// so reordering the states after loading would redirect them.
int AnimatorController::FindState(std::string_view name) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

namespace {

using anim_json::Child;
using anim_json::IsComment;
using anim_json::Item;
using anim_json::Reader;
using Json = nlohmann::json;

// Strips spaces only; a tab stays part of the text. The result is a view into the caller's
// characters and must not outlive them.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Compares the text with the name of each kind listed here, so a new kind must join this list
// before a file can use it.
ParameterKind ReadKind(const Reader& r, const Json& value, const std::string& where) {
    const std::string text = r.String(value, where);
    for (ParameterKind k :
         {ParameterKind::Bool, ParameterKind::Trigger, ParameterKind::Float, ParameterKind::Int})
        if (text == ParameterKindName(k))
            return k;
    r.Fail(where, fmt::format("\"{}\" is not a parameter type (bool, trigger, float, int)", text));
}

// Takes a short form, "trigger", which leaves the default at 0, and a long form, where {"type":
// "int", "default": 2} stores 2. All kinds share one double, so a true bool is held as 1.
AnimatorParameter ReadParameter(const Reader& r, const std::string& name, const Json& value,
                                const std::string& where) {
    AnimatorParameter p;
    p.name = name;
    if (value.is_string()) {
        p.kind = ReadKind(r, value, where);
        return p;
    }
    r.Object(value, where, {"type", "default"});
    p.kind = ReadKind(r, r.Require(value, where, "type"), Child(where, "type"));
    if (const Json* d = Reader::Find(value, "default")) {
        const std::string at = Child(where, "default");
        switch (p.kind) {
            case ParameterKind::Bool:
                p.defaultValue = r.Bool(*d, at) ? 1 : 0;
                break;
            // Has no break because Fail does not return; otherwise control would run on into the
            // Float case.
            case ParameterKind::Trigger:
                r.Fail(at, "a trigger has no default");
            case ParameterKind::Float:
                p.defaultValue = r.Number(*d, at);
                break;
            case ParameterKind::Int:
                // Tests the JSON type and not the value, so 2.0 is refused although it is whole.
                if (!d->is_number_integer())
                    r.Fail(at, "expected a whole number");
                p.defaultValue = d->get<int>();
                break;
        }
    }
    return p;
}

// "IsWalking", "!IsWalking", "Talk" (a trigger), "Speed > 0.5", "Mood == 2".
TransitionCondition ReadCondition(const Reader& r, const AnimatorController& c, const Json& value,
                                  const std::string& where) {
    using Test = TransitionCondition::Test;
    // Owns the characters that s, name and number are views of, so it has to live until the
    // function ends.
    const std::string text = r.String(value, where);
    std::string_view s = Trim(text);
    TransitionCondition cond;
    bool negated = false;
    std::optional<Test> comparison;
    std::string_view name = s;
    std::string_view number;
    // "!" negates only when the text holds no "=", so "!= 2" goes to the operator search instead
    // and is refused there for its empty name.
    if (!s.empty() && s.front() == '!' && s.find('=') == std::string_view::npos) {
        negated = true;
        name = Trim(s.substr(1));
    } else {
        static constexpr std::pair<std::string_view, Test> kOps[] = {
            {"==", Test::Equal}, {"!=", Test::NotEqual}, {">", Test::Greater}, {"<", Test::Less}};
        // The first operator in table order that occurs wins, not the leftmost one, and the checks
        // below catch what is left over. "Speed > 0.5" gives "Speed" and "0.5". "Speed >= 1"
        // splits at ">" and leaves "= 1", which is not a number.
        for (const auto& [op, test] : kOps) {
            const auto at = s.find(op);
            if (at == std::string_view::npos)
                continue;
            comparison = test;
            name = Trim(s.substr(0, at));
            number = Trim(s.substr(at + op.size()));
            break;
        }
    }
    // A space or operator character left in the name means that the text did not split into one
    // name and one number, as with "!Speed > 1". It also means that a parameter with such a
    // character in its name cannot be used in a condition.
    if (name.empty() || name.find_first_of(" !=<>") != std::string_view::npos)
        r.Fail(where, fmt::format("\"{}\" is not a condition (write \"Name\", \"!Name\", "
                                  "\"Name > 1\", \"Name < 1\", \"Name == 1\" or \"Name != 1\")",
                                  text));
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0)
        r.Fail(where, fmt::format("no parameter named \"{}\"", name));
    const ParameterKind kind = c.parameters[cond.parameter].kind;
    const auto wrongKind = [&](std::string_view use) {
        r.Fail(where, fmt::format("\"{}\" is a {} parameter, which cannot be used as {}", name,
                                  ParameterKindName(kind), use));
    };
    if (comparison) {
        if (kind == ParameterKind::Bool || kind == ParameterKind::Trigger)
            wrongKind("a number");
        if (kind == ParameterKind::Float &&
            (*comparison == Test::Equal || *comparison == Test::NotEqual))
            wrongKind("\"==\" or \"!=\" (compare with \">\" or \"<\")");
        // strtod needs a terminated string, which a view does not promise, hence the copy. It
        // stops at the first character it cannot use, so end must reach the end of the text: "1 <
        // 2" stops after the 1 and is refused. Empty text needs its own test, since end then
        // equals both the start and the finish.
        const std::string digits(number);
        char* end = nullptr;
        cond.threshold = std::strtod(digits.c_str(), &end);
        if (digits.empty() || end != digits.c_str() + digits.size())
            r.Fail(where, fmt::format("\"{}\" is not a number", number));
        cond.test = *comparison;
    } else if (kind == ParameterKind::Trigger) {
        if (negated)
            wrongKind("\"!\"");
        cond.test = Test::TriggerSet;
    } else if (kind == ParameterKind::Bool) {
        cond.test = negated ? Test::IsFalse : Test::IsTrue;
    } else {
        wrongKind("true or false (compare it with a number)");
    }
    return cond;
}

// Needs all state names and parameters to be in c already, because the target and the conditions
// are stored as indices into them.
AnimatorTransition ReadTransition(const Reader& r, const AnimatorController& c, const Json& value,
                                  const std::string& where, bool fromAnyState) {
    if (fromAnyState)
        r.Object(value, where, {"to", "when", "exitTime", "duration", "canTransitionToSelf"});
    else
        r.Object(value, where, {"to", "when", "exitTime", "duration"});
    AnimatorTransition t;
    const std::string toAt = Child(where, "to");
    const std::string to = r.String(r.Require(value, where, "to"), toAt);
    t.to = c.FindState(to);
    if (t.to < 0)
        r.Fail(toAt, fmt::format("no state named \"{}\"", to));
    if (const Json* when = Reader::Find(value, "when")) {
        const std::string at = Child(where, "when");
        const Json& list = r.Array(*when, at);
        for (std::size_t i = 0; i < list.size(); ++i)
            t.conditions.push_back(ReadCondition(r, c, list[i], Item(at, i)));
    }
    if (const Json* exit = Reader::Find(value, "exitTime")) {
        const std::string at = Child(where, "exitTime");
        t.exitTime = r.Number(*exit, at);
        // An exit time of 0 passes and still counts as one, since the optional is then set.
        if (*t.exitTime < 0)
            r.Fail(at, "the exit time must not be negative");
    }
    if (const Json* duration = Reader::Find(value, "duration")) {
        const std::string at = Child(where, "duration");
        t.duration = r.Number(*duration, at);
        if (t.duration < 0)
            r.Fail(at, "the duration must not be negative");
    }
    if (const Json* self = Reader::Find(value, "canTransitionToSelf"))
        t.canTransitionToSelf = r.Bool(*self, Child(where, "canTransitionToSelf"));
    // Without either it would fire on every frame.
    if (t.conditions.empty() && !t.exitTime)
        r.Fail(where, "a transition needs conditions (\"when\") or an \"exitTime\"");
    return t;
}

}  // namespace

// Fills a local controller and returns it only at the end, so a failure part-way hands out no
// half-built one.
AnimatorController AnimatorController::FromJson(const Json& data, std::string_view file,
                                                const ClipLookup& clipFile) {
    const Reader r(file);
    r.Object(data, "", {"parameters", "clips", "defaultState", "states", "anyState"});
    AnimatorController c;
    c.file = std::string(file);

    if (const Json* params = Reader::Find(data, "parameters")) {
        // Json keeps object keys sorted, so parameter indices follow the names and not the order
        // written: "Talk" written before "IsWalking" still gives IsWalking 0 and Talk 1. States
        // are numbered the same way, while transitions are arrays and keep their authored order.
        for (const auto& [name, value] : r.Map(*params, "parameters").items()) {
            if (IsComment(name))
                continue;
            c.parameters.push_back(ReadParameter(r, name, value, Child("parameters", name)));
        }
    }

    // Lives only during the load; states share ownership of the clips they use, and two states may
    // hold the same one. A clip that no state names is still read, so an error in it fails the
    // load.
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> clips;
    if (const Json* list = Reader::Find(data, "clips")) {
        for (const auto& [name, value] : r.Map(*list, "clips").items()) {
            if (IsComment(name))
                continue;
            const std::string at = Child("clips", name);
            if (value.is_string()) {
                const std::string path = value.get<std::string>();
                // Calling an empty std::function would throw bad_function_call, which says nothing
                // about the clip concerned.
                if (!clipFile)
                    r.Fail(at,
                           fmt::format("clip file \"{}\" given, but no clip files can be read here",
                                       path));
                auto clip = clipFile(path);
                if (!clip)
                    r.Fail(at, fmt::format("cannot load clip file \"{}\"", path));
                clips[name] = std::move(clip);
            } else {
                clips[name] =
                    std::make_shared<const AnimationClip>(anim_json::ReadClip(r, value, at, name));
            }
        }
    }

    const Json& states = r.Map(r.Require(data, "", "states"), "states");
    // Names first, so that transitions may point at states written after them.
    for (const auto& [name, value] : states.items()) {
        if (IsComment(name))
            continue;
        AnimatorState s;
        s.name = name;
        c.states.push_back(std::move(s));
    }
    if (c.states.empty())
        r.Fail("states", "a controller needs at least one state");

    // Finds or adds the part for a path and merges the channel bits: if one clip sets bit 1 and
    // another bit 2 on the same path, one part results with channels 3. Parts are only appended,
    // so indices handed out earlier stay right.
    auto partIndex = [&](const std::string& path, std::uint8_t channels) {
        for (std::size_t i = 0; i < c.parts.size(); ++i) {
            if (c.parts[i].path != path)
                continue;
            c.parts[i].channels |= channels;
            return static_cast<int>(i);
        }
        c.parts.push_back({path, channels});
        return static_cast<int>(c.parts.size() - 1);
    };

    // Nothing may be added to c.states in this loop: s refers into the vector, and growth could
    // leave it dangling.
    for (AnimatorState& s : c.states) {
        const std::string where = Child("states", s.name);
        const Json& value = states.at(s.name);
        r.Object(value, where, {"clip", "speed", "transitions"});
        const std::string clipAt = Child(where, "clip");
        const std::string clipName = r.String(r.Require(value, where, "clip"), clipAt);
        const auto found = clips.find(clipName);
        if (found == clips.end())
            r.Fail(clipAt, fmt::format("no clip named \"{}\" in \"clips\"", clipName));
        s.clip = found->second;
        // Pushes one entry per track in the clip's order, so trackParts[i] belongs to tracks[i].
        for (const ClipTrack& track : s.clip->tracks)
            s.trackParts.push_back(partIndex(track.path, track.channels));
        if (const Json* speed = Reader::Find(value, "speed")) {
            const std::string at = Child(where, "speed");
            s.speed = r.Number(*speed, at);
            if (s.speed < 0)
                r.Fail(at, "the speed must not be negative");
        }
        if (const Json* list = Reader::Find(value, "transitions")) {
            const std::string at = Child(where, "transitions");
            r.Array(*list, at);
            for (std::size_t i = 0; i < list->size(); ++i)
                s.transitions.push_back(ReadTransition(r, c, (*list)[i], Item(at, i), false));
        }
    }

    if (const Json* list = Reader::Find(data, "anyState")) {
        r.Array(*list, "anyState");
        for (std::size_t i = 0; i < list->size(); ++i)
            c.anyState.push_back(ReadTransition(r, c, (*list)[i], Item("anyState", i), true));
    }

    // There is no fallback to the first state: an unknown name fails the load, so the stored index
    // is valid.
    const std::string first = r.String(r.Require(data, "", "defaultState"), "defaultState");
    c.defaultState = c.FindState(first);
    if (c.defaultState < 0)
        r.Fail("defaultState", fmt::format("no state named \"{}\"", first));
    return c;
}

}  // namespace teller
