/*
 * Resolves a path against a root into a Node, a variant that says what kind of thing the path
 * ended at, and then reads, writes or returns it. Read, Write, ObjectAt and FieldAt follow one
 * pattern: build a Walker over the path, run Walk from RootNode's result, then switch on the node.
 * Walk goes through the path left to right, handing names to Step and bracketed numbers to Index.
 * ValueOf and SetValue then convert between a reflected field and an InspectValue. Nodes point
 * into live objects instead of copying them, so they are good only while those objects exist.
 * Failures pass through Walker::Fail, which puts the whole path in front of the message.
 */
#include "platform/scene/Inspector.h"

#include <charconv>
#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "platform/base/Overloaded.h"
#include "platform/base/Utf8.h"
#include "platform/reflect/FieldJson.h"
#include "platform/scene/GameObject.h"

namespace teller {

namespace {

// Anything whose fields come from a Reflect call: a component, a plain root, or a struct while one
// name is looked up in it. `reflect` may be empty, so it is tested before use.
struct FieldsNode {
    std::string typeName;
    std::function<void(Fields&)> reflect;
    // Null for plain roots and structs. When set, the pseudo-fields `enabled`, `active`,
    // `gameObject` and the positions work as well.
    Component* component = nullptr;
};
// The pointer is not null: RootNode and Follow test it first, and the other makers take the
// address of an existing object.
struct ObjectNode {
    GameObject* object;
};
// A reflected field, still unread. For plain fields the FieldRef holds the field's address, so a
// write lands in the owner itself.
struct ValueNode {
    FieldRef field;
};
// A flag reached through functions instead of an address, because a change has to go through
// SetActive or SetEnabled and not just flip a bool.
struct FlagNode {
    std::function<bool()> get;
    std::function<void(bool)> set;  // empty: read only
};
// A value copied while the path was walked. Write has no case for it and refuses it.
struct ConstNode {
    InspectValue value;
};
// The result of going through an empty reference. Step and Index give it back unchanged, so with
// `a` empty, `a.b.c` reads as null and the names after `a` are not checked.
struct NullNode {};
// A read-only pose value of an object (its position), read when the path is evaluated.
struct PoseNode {
    // Kept as a vector and not as finished text, so that a further step can still pick x, y or z.
    Vec3 value;
};
using Node =
    std::variant<FieldsNode, ObjectNode, ValueNode, FlagNode, ConstNode, NullNode, PoseNode>;

// `property` is `field` with its first letter in upper case.
bool IsPropertySpelling(std::string_view property, std::string_view field) {
    // The tests for emptiness and equal size come first, so both first letters exist when they are
    // compared. For `ClientName` the first letter gives 'C' - 'A' + 'a' = 'c', and the rest must
    // match exactly, so `ID` does not match `id`.
    return !property.empty() && property.size() == field.size() && property[0] >= 'A' &&
           property[0] <= 'Z' && field[0] == property[0] - 'A' + 'a' &&
           property.substr(1) == field.substr(1);
}

std::string Number(double d) {
    // With no precision given, fmt writes the shortest text that reads back as the same double.
    return fmt::format("{}", d);
}

// Reads N floats in a row starting at v, so callers pass the first member of a type whose parts
// lie next to each other in order. Parts are formatted as floats: 0.1f gives "0.1", where the same
// value widened to double would give "0.10000000149011612".
template <int N>
std::string Tuple(const float* v) {
    std::string s = "(";
    for (int i = 0; i < N; ++i)
        s += (i ? ", " : "") + fmt::format("{}", v[i]);
    return s + ")";
}

FieldsNode OfComponent(Component& c) {
    // The lambda keeps a reference to the component, so the node must not outlive it.
    return {std::string(c.TypeName()), [&c](Fields& f) { c.Reflect(f); }, &c};
}

// A component gives the path of its object, without its own type name. The "?" stands for a target
// that is neither a component nor an object; callers deal with null beforehand.
std::string PathOf(Object* target) {
    if (auto* c = dynamic_cast<Component*>(target))
        return c->gameObject().Path();
    if (auto* o = dynamic_cast<GameObject*>(target))
        return o->Path();
    return "?";
}

// The first field of that name (or, with `spelling`, of which the name is the property's
// spelling), without a list of every field: paths are read every frame.
std::optional<FieldRef> FindField(const std::function<void(Fields&)>& reflect,
                                  std::string_view name, bool spelling) {
    struct Finder : FieldVisitor {
        std::string_view name;
        bool spelling;
        std::optional<FieldRef> found;
        void Visit(std::string_view field, FieldRef ref) override {
            // Reflect cannot be stopped halfway, so later fields are still visited but ignored
            // once one is found. Of two fields with the same name, the one listed first wins.
            if (!found && (spelling ? IsPropertySpelling(name, field) : field == name))
                found = std::move(ref);
        }
    } finder;
    finder.name = name;
    finder.spelling = spelling;
    Fields fields(finder);
    reflect(fields);
    // The explicit move is needed because a member of a local is not moved by a plain return.
    return std::move(finder.found);
}

// Holds a view of the path, so the caller's text must outlive the walker. After the walk it is
// passed on to ValueOf and SetValue so that their errors name the path too.
class Walker {
public:
    explicit Walker(std::string_view path) : path_(path) {}

    // Being noreturn, it can end a lambda that must return a Node without a dummy value after it.
    [[noreturn]] void Fail(const std::string& what) const {
        throw InspectError(std::string(path_) + ": " + what);
    }

    // For `MoveInPoints[1].active` this calls Step with "MoveInPoints", Index with 1, skips the
    // dot and calls Step with "active". An empty path returns the root node as it came.
    Node Walk(Node node) {
        std::size_t i = 0;
        while (i < path_.size()) {
            if (path_[i] == '.') {
                ++i;
                continue;
            }
            if (path_[i] == '[') {
                const std::size_t close = path_.find(']', i);
                if (close == std::string_view::npos)
                    Fail("unclosed '['");
                std::size_t index = 0;
                const auto digits = path_.substr(i + 1, close - i - 1);
                // from_chars takes no sign or blank for an unsigned type and reports overflow in
                // `ec`. The comparison of `ptr` also refuses trailing text: "1x" parses as 1 but
                // stops before the end.
                const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), index);
                if (r.ec != std::errc() || r.ptr != digits.data() + digits.size())
                    Fail("\"" + std::string(digits) + "\" is not an index");
                node = Index(node, index);
                i = close + 1;
                continue;
            }
            // The character at i is neither a dot nor a bracket here, so the name has at least one
            // character and the outer loop moves forward.
            std::size_t end = i;
            while (end < path_.size() && path_[end] != '.' && path_[end] != '[')
                ++end;
            node = Step(node, path_.substr(i, end - i));
            i = end;
        }
        return node;
    }

private:
    // Turns a reference into the node of its target. It runs when a further name follows the
    // reference; a path that ends at one keeps the ValueNode, which Write can then clear. A target
    // that is neither object nor component counts as empty.
    Node Follow(const RefField& r) {
        Object* target = r.get(r.ref);
        if (!target)
            return NullNode{};
        if (auto* o = dynamic_cast<GameObject*>(target))
            return ObjectNode{o};
        if (auto* c = dynamic_cast<Component*>(target))
            return OfComponent(*c);
        return NullNode{};
    }

    // Takes one name onward from a node. What the name may mean depends on the node's kind, and
    // kinds without parts fail.
    Node Step(const Node& node, std::string_view name) {
        return std::visit(
            Overloaded{
                [&](const FieldsNode& n) -> Node {
                    if (n.reflect) {
                        // An exact name is tried over all fields before the property spelling, and
                        // both before the pseudo-fields, so a component's own field called
                        // `enabled` hides the pseudo-field.
                        if (std::optional<FieldRef> f = FindField(n.reflect, name, false))
                            return ValueNode{std::move(*f)};
                        // A property's spelling reaches the field behind it: ClientName reads
                        // clientName.
                        if (std::optional<FieldRef> f = FindField(n.reflect, name, true))
                            return ValueNode{std::move(*f)};
                    }
                    if (Component* c = n.component) {
                        if (name == "enabled")
                            return FlagNode{[c] { return c->enabled(); },
                                            [c](bool v) { c->SetEnabled(v); }};
                        // For `gameObject` the object is stepped with an empty name, which the
                        // ObjectNode case answers with the object itself, so the path can go on to
                        // its children.
                        if (name == "active" || name == "gameObject")
                            return Step(ObjectNode{&c->gameObject()},
                                        name == "active" ? "active" : "");
                        if (name == "localPosition" || name == "position")
                            return Step(ObjectNode{&c->gameObject()}, name);
                    }
                    Fail("no field \"" + std::string(name) + "\" on " + n.typeName);
                },
                [&](const ObjectNode& n) -> Node {
                    GameObject* o = n.object;
                    if (name.empty())
                        return n;
                    // These fixed names are tested before components and children, so a child
                    // called "name" or "position" is hidden by them here.
                    if (name == "active")
                        return FlagNode{[o] { return o->activeSelf(); },
                                        [o](bool v) { o->SetActive(v); }};
                    if (name == "activeInHierarchy")
                        return FlagNode{[o] { return o->activeInHierarchy(); }, {}};
                    if (name == "name")
                        return ConstNode{o->name()};
                    if (name == "localPosition")
                        return PoseNode{o->transform().localPosition()};
                    if (name == "position")
                        return PoseNode{o->transform().position()};
                    // Component types come before child names, and the first match wins in each
                    // list. Only direct children are searched; deeper ones need one step per
                    // level.
                    for (const auto& c : o->components())
                        if (c->TypeName() == name)
                            return OfComponent(*c);
                    for (const auto& child : o->children())
                        if (child->name() == name)
                            return ObjectNode{child.get()};
                    Fail("\"" + o->Path() + "\" has no component or child \"" + std::string(name) +
                         "\"");
                },
                [&](const ValueNode& n) -> Node {
                    return std::visit(
                        Overloaded{
                            [&](const RefField& r) -> Node { return Step(Follow(r), name); },
                            [&](const StructField& s) -> Node {
                                // The struct is wrapped as a FieldsNode so that the same lookup
                                // serves it, property spelling included. The null component keeps
                                // the component pseudo-fields out.
                                return Step(
                                    FieldsNode{std::string(name),
                                               [s](Fields& f) { s.reflect(s.value, f); }, nullptr},
                                    name);
                            },
                            [&](const ListField& l) -> Node {
                                // Three spellings of one count, taken at the time of the walk.
                                if (name == "count" || name == "Count" || name == "Length")
                                    return ConstNode{static_cast<std::int64_t>(l.size(l.list))};
                                Fail("a list has only \"count\" and [index]");
                            },
                            [&](Vec2* v) -> Node { return Part(&v->x, 2, "xy", name); },
                            [&](Vec3* v) -> Node { return Part(&v->x, 3, "xyz", name); },
                            [&](Vec4* v) -> Node { return Part(&v->x, 4, "xyzw", name); },
                            [&](Color* c) -> Node { return Part(&c->r, 4, "rgba", name); },
                            [&](const PropertyField& p) -> Node { return PropertyPart(p, name); },
                            [&](const auto&) -> Node {
                                Fail("\"" + std::string(name) +
                                     "\": the value before it has no fields");
                            },
                        },
                        n.field.value);
                },
                [&](const NullNode&) -> Node { return NullNode{}; },
                [&](const PoseNode& n) -> Node {
                    // The letter's distance from 'x' is the index: 'y' gives 1. The part becomes a
                    // ConstNode, so it stays read-only like the whole pose.
                    if (name.size() == 1 && name[0] >= 'x' && name[0] <= 'z')
                        return ConstNode{static_cast<double>(n.value[name[0] - 'x'])};
                    Fail("no part \"" + std::string(name) + "\" (parts: xyz)");
                },
                [&](const auto&) -> Node {
                    Fail("\"" + std::string(name) + "\": the value before it has no fields");
                },
            },
            node);
    }

    // Returns a reference to the live float, so writing `offset.y` changes that part alone. The
    // position of the letter is the offset from `first`: in "rgba", 'b' is 2, hence first[2]. A
    // name of two letters such as "xy" is refused.
    Node Part(float* first, int count, std::string_view letters, std::string_view name) {
        if (name.size() == 1)
            for (int i = 0; i < count; ++i)
                if (letters[static_cast<std::size_t>(i)] == name[0])
                    return ValueNode{MakeFieldRef(first[i])};
        Fail("no part \"" + std::string(name) + "\" (parts: " + std::string(letters) + ")");
    }

    // A part of a computed vector or colour: read through the getter, written back whole
    // through the setter.
    Node PropertyPart(const PropertyField& p, std::string_view name) {
        // Finds the address of one part inside the value the getter refers to, or null when the
        // value is not a vector or colour or lacks that letter.
        const auto partOf = [](const FieldRef& whole, std::string_view letter) -> float* {
            const auto pick = [&](float* first, std::string_view letters) -> float* {
                const auto at = letters.find(letter);
                // The length test matters because find also succeeds for an empty name or for a
                // run such as "xy".
                return letter.size() == 1 && at != std::string_view::npos ? first + at : nullptr;
            };
            return std::visit(Overloaded{
                                  [&](Vec2* v) { return pick(&v->x, "xy"); },
                                  [&](Vec3* v) { return pick(&v->x, "xyz"); },
                                  [&](Vec4* v) { return pick(&v->x, "xyzw"); },
                                  [&](Color* c) { return pick(&c->r, "rgba"); },
                                  [](const auto&) -> float* { return nullptr; },
                              },
                              whole.value);
        };
        // Calls the getter once during the walk, so a wrong letter fails here with a message and
        // not in the lambdas below, which dereference the result without a test.
        if (!partOf(p.get(), name))
            Fail("\"" + std::string(name) + "\": no such part of a computed value");
        // Shared by both lambdas, which keep it alive after this method returns. The getter loads
        // the part into it and returns a reference to it; SetValue changes it there; the setter
        // then carries it back into the whole.
        auto buffer = std::make_shared<float>();
        const std::string letter(name);
        PropertyField part;
        part.get = [p, buffer, letter, partOf] {
            *buffer = *partOf(p.get(), letter);
            return MakeFieldRef(*buffer);
        };
        // Without a setter on the whole, the part gets none either, and SetValue reports it as
        // read only. Otherwise the whole is fetched again before the part is replaced: with (1, 2,
        // 3) and y set to 5, the buffer holds 5, the fetched value becomes (1, 5, 3), and p.set()
        // stores it.
        if (p.set)
            part.set = [p, buffer, letter, partOf] {
                *partOf(p.get(), letter) = *buffer;
                p.set();
            };
        return ValueNode{FieldRef{std::move(part)}};
    }

    // Goes to one element of a list field. A property is not looked through here, even if its
    // getter yields a list.
    Node Index(const Node& node, std::size_t index) {
        if (std::holds_alternative<NullNode>(node))
            return NullNode{};
        const auto* value = std::get_if<ValueNode>(&node);
        const ListField* list = value ? std::get_if<ListField>(&value->field.value) : nullptr;
        if (!list)
            Fail("[" + std::to_string(index) + "]: not a list");
        const std::size_t size = list->size(list->list);
        // Indexes start at 0, so a list of 3 takes 0 to 2, and an empty list refuses every index.
        if (index >= size)
            Fail("index " + std::to_string(index) + " is out of range (count " +
                 std::to_string(size) + ")");
        return ValueNode{list->at(list->list, index)};
    }

    std::string_view path_;
};

// Turns a field into a printable value. It calls itself for list elements and for what a
// property's getter returns; the walker is needed for the error on structs.
InspectValue ValueOf(const FieldRef& field, const Walker& walker) {
    return std::visit(
        Overloaded{
            [](bool* b) -> InspectValue { return *b; },
            [](int* i) -> InspectValue { return static_cast<std::int64_t>(*i); },
            [](const IntegerField& i) -> InspectValue { return i.get(i.value); },
            [](float* f) -> InspectValue { return static_cast<double>(*f); },
            [](double* d) -> InspectValue { return *d; },
            [](char16_t* c) -> InspectValue { return EncodeUtf8(*c); },
            [](std::string* s) -> InspectValue { return *s; },
            [](Vec2* v) -> InspectValue { return Tuple<2>(&v->x); },
            [](Vec3* v) -> InspectValue { return Tuple<3>(&v->x); },
            [](Vec4* v) -> InspectValue { return Tuple<4>(&v->x); },
            [](Quat* q) -> InspectValue {
                // A rotation reads as three Euler angles, not as its four stored parts.
                const Vec3 e = math::ToEuler(*q);
                return Tuple<3>(&e.x);
            },
            [](Color* c) -> InspectValue { return Tuple<4>(&c->r); },
            [](AnimationCurve* c) -> InspectValue {
                return "curve of " + std::to_string(c->Keys().size()) + " keys";
            },
            [](const EnumField& e) -> InspectValue {
                const int i = e.get(e.value);
                // The value is used as an index into the names. With three names, 1 gives the
                // second name, while 3 or -1 has none and reads as the number.
                if (i >= 0 && static_cast<std::size_t>(i) < e.names.size())
                    return std::string(e.names[static_cast<std::size_t>(i)]);
                return static_cast<std::int64_t>(i);
            },
            [](const RefField& r) -> InspectValue {
                Object* t = r.get(r.ref);
                if (!t)
                    return std::monostate{};
                return PathOf(t);
            },
            [](const AssetField& a) -> InspectValue {
                if (!*a.handle)
                    return std::monostate{};
                return a.handle->path;
            },
            [&](const ListField& l) -> InspectValue {
                std::string s = "[";
                // Elements are formatted by the same rules, so three integers read as "[1, 2, 3]".
                // A struct among them makes the whole read fail; such a list has to be read by
                // index and field.
                for (std::size_t i = 0; i < l.size(l.list); ++i)
                    s += (i ? ", " : "") + FormatInspectValue(ValueOf(l.at(l.list, i), walker));
                return s + "]";
            },
            [&](const StructField&) -> InspectValue {
                walker.Fail("a struct has no single value; name one of its fields");
            },
            [&](const PropertyField& p) -> InspectValue { return ValueOf(p.get(), walker); },
        },
        field.value);
}

// Integers and doubles count as numbers. Booleans, text and null give nothing, so `true` is not
// taken for 1.
std::optional<double> AsNumber(const InspectValue& v) {
    if (auto* i = std::get_if<std::int64_t>(&v))
        return static_cast<double>(*i);
    if (auto* d = std::get_if<double>(&v))
        return *d;
    return std::nullopt;
}

// Checks the value against the field's type before storing it. Whole vectors, rotations, colours,
// curves, lists, structs and assets fall to the last case and are refused; vectors and colours are
// set part by part instead.
void SetValue(const FieldRef& field, const InspectValue& v, const Walker& walker) {
    // Does not return, since Fail throws. The code after each call relies on that when it
    // dereferences the value just tested.
    const auto wrong = [&](std::string_view expected) {
        walker.Fail("cannot set to " + FormatInspectValue(v) + ": expected " +
                    std::string(expected));
    };
    const auto integer = [&](std::int64_t min, std::int64_t max) -> std::int64_t {
        const auto n = AsNumber(v);
        // Accepts a double without a fraction: 3.0 is stored as 3 and 3.5 is refused. NaN fails
        // here too, because it is unequal to itself.
        if (!n || *n != std::floor(*n))
            wrong("an integer");
        // For an int field, 3000000000 is refused here instead of wrapping to another number.
        if (*n < static_cast<double>(min) || *n > static_cast<double>(max))
            wrong("an integer in range");
        return static_cast<std::int64_t>(*n);
    };
    std::visit(
        Overloaded{
            [&](bool* b) {
                if (auto* x = std::get_if<bool>(&v))
                    *b = *x;
                else
                    wrong("true or false");
            },
            [&](int* i) { *i = static_cast<int>(integer(INT32_MIN, INT32_MAX)); },
            [&](const IntegerField& i) { i.set(i.value, integer(i.min, i.max)); },
            [&](float* f) {
                const auto n = AsNumber(v);
                if (!n)
                    wrong("a number");
                *f = static_cast<float>(*n);
            },
            [&](double* d) {
                const auto n = AsNumber(v);
                if (!n)
                    wrong("a number");
                *d = *n;
            },
            [&](char16_t* c) {
                const auto* s = std::get_if<std::string>(&v);
                // Exactly one byte is accepted, so a character that UTF-8 writes in several bytes
                // is refused. The cast through unsigned char keeps a high byte from being
                // sign-extended.
                if (!s || s->size() != 1)
                    wrong("one character");
                *c = static_cast<char16_t>(static_cast<unsigned char>((*s)[0]));
            },
            [&](std::string* s) {
                if (auto* x = std::get_if<std::string>(&v))
                    *s = *x;
                else
                    wrong("text");
            },
            [&](const EnumField& e) {
                const auto* s = std::get_if<std::string>(&v);
                if (s)
                    for (std::size_t i = 0; i < e.names.size(); ++i)
                        if (*s == e.names[i])
                            return e.set(e.value, static_cast<int>(i));
                wrong("the name of a value");
            },
            [&](const RefField& r) {
                // A reference can be cleared but not pointed at something else, since an
                // InspectValue has no way to hold an object.
                if (!std::holds_alternative<std::monostate>(v))
                    wrong("null");
                r.set(r.ref, nullptr);
            },
            [&](const PropertyField& p) {
                // Tested first, so that nothing is written through the getter's reference when
                // there is no setter to finish the job.
                if (!p.set)
                    walker.Fail("is read only");
                // The value goes into the storage the getter refers to, and p.set() then applies
                // it. If the value is refused, the exception skips p.set().
                SetValue(p.get(), v, walker);
                p.set();
            },
            [&](const auto&) { walker.Fail("this kind of field cannot be set from a script"); },
        },
        field.value);
}

Node RootNode(const InspectRoot& root) {
    // The object is tested first because an object root has an empty `reflect` and would otherwise
    // have no fields to offer.
    if (root.object)
        return ObjectNode{root.object};
    return FieldsNode{root.typeName, root.reflect, root.component};
}

}  // namespace

// Text comes back without quotes, so the string "null" and an empty value look the same in the
// result.
std::string FormatInspectValue(const InspectValue& value) {
    return std::visit(Overloaded{
                          [](std::monostate) -> std::string { return "null"; },
                          [](std::int64_t i) { return std::to_string(i); },
                          [](double d) { return Number(d); },
                          [](bool b) -> std::string { return b ? "true" : "false"; },
                          [](const std::string& s) { return s; },
                      },
                      value);
}

InspectRoot InspectRoot::Of(Component& component) {
    // Keeps a reference to the component in the lambda as well as its address, so the root must
    // not outlive it.
    return {std::string(component.TypeName()), [&component](Fields& f) { component.Reflect(f); },
            &component, nullptr};
}

InspectRoot InspectRoot::Of(GameObject& object) {
    // Here typeName holds the object's name, copied now; a later SetName does not change it.
    return {object.name(), {}, nullptr, &object};
}

// A path may end at any kind of node. Objects and components read as the object's path, flags call
// their getter now, and an empty reference gives null.
InspectValue Read(const InspectRoot& root, std::string_view path) {
    Walker walker(path);
    const Node node = walker.Walk(RootNode(root));
    return std::visit(
        Overloaded{
            [&](const ValueNode& n) { return ValueOf(n.field, walker); },
            [](const FlagNode& n) -> InspectValue { return n.get(); },
            [](const ConstNode& n) { return n.value; },
            [](const NullNode&) -> InspectValue { return std::monostate{}; },
            [](const ObjectNode& n) -> InspectValue { return n.object->Path(); },
            [](const PoseNode& n) -> InspectValue { return Tuple<3>(&n.value.x); },
            [&](const FieldsNode& n) -> InspectValue {
                // Without a component this is a plain root with no field named, as for an empty
                // path. It has no single value to show.
                if (n.component)
                    return n.component->gameObject().Path();
                walker.Fail("names a whole " + n.typeName + "; name one of its fields");
            },
        },
        node);
}

// Gives null when the path resolves to something without an object, but a path that cannot be
// resolved still throws.
GameObject* ObjectAt(const InspectRoot& root, std::string_view path) {
    Walker walker(path);
    const Node node = walker.Walk(RootNode(root));
    const auto objectOf = [](Object* target) -> GameObject* {
        if (auto* o = dynamic_cast<GameObject*>(target))
            return o;
        if (auto* c = dynamic_cast<Component*>(target))
            return &c->gameObject();
        return nullptr;
    };
    return std::visit(Overloaded{
                          [](const ObjectNode& n) -> GameObject* { return n.object; },
                          [](const FieldsNode& n) -> GameObject* {
                              return n.component ? &n.component->gameObject() : nullptr;
                          },
                          [&](const ValueNode& n) -> GameObject* {
                              // Walk leaves a final reference unfollowed, so its target is looked
                              // up here. Other fields give null.
                              const auto* r = std::get_if<RefField>(&n.field.value);
                              return r ? objectOf(r->get(r->ref)) : nullptr;
                          },
                          [](const auto&) -> GameObject* { return nullptr; },
                      },
                      node);
}

// The returned copy still points at the owner's data, so use it only while that owner, and for a
// list element the list's storage, stays in place. A path through an empty reference gives nothing
// as well.
std::optional<FieldRef> FieldAt(const InspectRoot& root, std::string_view path) {
    Walker walker(path);
    const Node node = walker.Walk(RootNode(root));
    if (const auto* v = std::get_if<ValueNode>(&node))
        return v->field;
    return std::nullopt;
}

// Stricter than Read: a path through an empty reference reads as null but fails here, so that a
// write is not lost silently.
void Write(const InspectRoot& root, std::string_view path, const InspectValue& value) {
    Walker walker(path);
    const Node node = walker.Walk(RootNode(root));
    std::visit(Overloaded{
                   [&](const ValueNode& n) { SetValue(n.field, value, walker); },
                   [&](const FlagNode& n) {
                       const auto* b = std::get_if<bool>(&value);
                       // The missing setter is reported before the value's type is looked at, so
                       // `activeInHierarchy` gives "cannot be set" whatever the value.
                       if (!n.set)
                           walker.Fail("cannot be set");
                       if (!b)
                           walker.Fail("cannot set to " + FormatInspectValue(value) +
                                       ": expected true or false");
                       n.set(*b);
                   },
                   [&](const NullNode&) { walker.Fail("goes through an empty reference"); },
                   [&](const auto&) { walker.Fail("cannot be set"); },
               },
               node);
}

}  // namespace teller
