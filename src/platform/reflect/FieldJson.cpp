/*
 * Converts reflected fields to and from JSON, with one branch for each kind in the FieldRef
 * variant. ReadFields hands an ObjectReader to the reflect function, which calls back Visit for
 * each listed name; Visit looks the name up and passes its value to ReadFieldValue, which recurses
 * through lists, structs and properties. Writing runs the same way through ObjectWriter and
 * WriteFieldValue. The DataLocation is copied and extended at each level, so a failure deep inside
 * still names its field. Values go straight into the object, so a DataError leaves the fields read
 * before it already changed.
 */
#include "platform/reflect/FieldJson.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>

#include "platform/base/Overloaded.h"
#include "platform/base/Utf8.h"
#include "platform/reflect/Json.h"

namespace teller {

namespace {

using nlohmann::json;

[[noreturn]] void Fail(const DataLocation& where, std::string what) {
    throw DataError(where, std::move(what));
}

[[noreturn]] void WrongKind(const DataLocation& where, std::string_view expected,
                            const json& found) {
    std::string what = "expected " + std::string(expected) + ", found " + JsonKindName(found);
    if (!found.is_null())
        what += " " + JsonSnippet(found);
    Fail(where, what);
}

// Returns an extended copy, so the elements of a list each start from the same owner and their
// suffixes don't pile up.
DataLocation Inner(const DataLocation& where, std::string_view suffix) {
    DataLocation inner = where;
    inner.field += suffix;
    return inner;
}

std::int64_t ReadInteger(const json& v, std::int64_t min, std::int64_t max,
                         const DataLocation& where) {
    // The test is on how the number is stored: 3.0 parses as floating point and is refused, though
    // its value is whole.
    if (!v.is_number_integer())
        WrongKind(where, "an integer", v);
    bool inRange;
    std::int64_t value = 0;
    // Large unsigned values must be compared before the cast: 2^63 would wrap to the lowest int64
    // and pass as in range for a 64-bit field. The lower bound needs no check here, because
    // callers pass the minimum of an integer type, which is zero or less.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        inRange = u <= static_cast<std::uint64_t>(max);
        value = static_cast<std::int64_t>(u);
    } else {
        value = v.get<std::int64_t>();
        inRange = value >= min && value <= max;
    }
    if (!inRange)
        Fail(where, "integer " + JsonSnippet(v) + " is out of range [" + std::to_string(min) +
                        ", " + std::to_string(max) + "]");
    return value;
}

double ReadNumber(const json& v, const DataLocation& where) {
    if (!v.is_number())
        WrongKind(where, "a number", v);
    return v.get<double>();
}

float ReadFloat(const json& v, const DataLocation& where) {
    const double d = ReadNumber(v, where);
    // Checked while still a double, because converting a value beyond float's range is undefined
    // behaviour.
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max())
        Fail(where, "number " + JsonSnippet(v) + " is out of range for a float");
    return static_cast<float>(d);
}

template <int N>
glm::vec<N, float> ReadVector(const json& v, const DataLocation& where) {
    static const std::string expected = "an array of " + std::to_string(N) + " numbers";
    if (!v.is_array() || v.size() != N)
        WrongKind(where, expected, v);
    glm::vec<N, float> out;
    for (int i = 0; i < N; ++i)
        out[i] = ReadFloat(v[i], Inner(where, "[" + std::to_string(i) + "]"));
    return out;
}

// Value of one hex digit in either case, or -1 for any other character, which ReadColor turns into
// an error.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

Color ReadColor(const json& v, const DataLocation& where) {
    static constexpr std::string_view kExpected =
        "a colour: [r, g, b], [r, g, b, a] or \"#RRGGBB(AA)\"";
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#')
            WrongKind(where, kExpected, v);
        // Alpha starts at 1, so the seven-character form without an alpha pair is opaque.
        float parts[4] = {1, 1, 1, 1};
        // Each step takes the two digits after s[i], skipping the '#'. For "#FF8000", i is 0, 2
        // and 4, giving 255, 128 and 0, so the parts are 1, about 0.502 and 0. The length check
        // above keeps s[i + 2] inside the string.
        for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
            const int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
            if (hi < 0 || lo < 0)
                WrongKind(where, kExpected, v);
            parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return {parts[0], parts[1], parts[2], parts[3]};
    }
    if (!v.is_array() || (v.size() != 3 && v.size() != 4))
        WrongKind(where, kExpected, v);
    Color c;
    c.r = ReadFloat(v[0], Inner(where, "[0]"));
    c.g = ReadFloat(v[1], Inner(where, "[1]"));
    c.b = ReadFloat(v[2], Inner(where, "[2]"));
    // With three numbers, alpha stays as Color itself initialises it.
    if (v.size() == 4)
        c.a = ReadFloat(v[3], Inner(where, "[3]"));
    return c;
}

// One UTF-16 code unit from a string of one character (UTF-8, within the basic plane).
char16_t ReadChar16(const json& v, const DataLocation& where) {
    static constexpr std::string_view kExpected = "a string of one character";
    if (!v.is_string())
        WrongKind(where, kExpected, v);
    const auto& s = v.get_ref<const std::string&>();
    const auto* b = reinterpret_cast<const unsigned char*>(s.data());
    std::uint32_t code = 0;
    std::size_t length = 0;
    if (s.empty()) {
        WrongKind(where, kExpected, v);
    } else if (b[0] < 0x80) {
        code = b[0];
        length = 1;
    } else if ((b[0] & 0xE0) == 0xC0) {
        // The lead byte gives the top bits and the sequence length. For "é", bytes C3 A9, the code
        // starts as 3; the loop below then makes (3 << 6) | 0x29 = 0xE9.
        code = b[0] & 0x1F;
        length = 2;
    } else if ((b[0] & 0xF0) == 0xE0) {
        code = b[0] & 0x0F;
        length = 3;
    } else {
        Fail(where, "character " + JsonSnippet(v) + " lies outside the 16-bit range");
    }
    // Refuses both extra characters and a sequence cut short, so the loop below can't read past
    // the end of the string.
    if (s.size() != length)
        WrongKind(where, kExpected, v);
    for (std::size_t i = 1; i < length; ++i) {
        if ((b[i] & 0xC0) != 0x80)
            WrongKind(where, kExpected, v);
        code = (code << 6) | (b[i] & 0x3F);
    }
    // Surrogates are halves of a pair, not characters, so one alone is refused.
    if (code >= 0xD800 && code <= 0xDFFF)
        WrongKind(where, kExpected, v);
    return static_cast<char16_t>(code);
}

// The shortest decimal that reads back as the same float, so files stay readable.
double Shortest(float f) {
    // The float overload of to_chars gives the short text, which is then parsed as a double. For
    // 0.1f that yields 0.1; widening the float directly would put 0.10000000149011612 in the file.
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
    double d = f;
    std::from_chars(buffer, result.ptr, d);
    return d;
}

template <int N>
json WriteVector(const glm::vec<N, float>& v) {
    json out = json::array();
    for (int i = 0; i < N; ++i)
        out.push_back(Shortest(v[i]));
    return out;
}

// Reads in the order the class lists its fields, not the order of the JSON. The names found are
// gathered in seen_, so CheckNoneUnknown means something only after the reflect function has run.
// Holds references, so the JSON, context and location must outlive it.
class ObjectReader final : public FieldVisitor {
public:
    ObjectReader(const json& fields, FieldReadContext& context, const DataLocation& where)
        : fields_(fields), context_(context), where_(where) {}

    void Visit(std::string_view name, FieldRef field) override {
        auto it = fields_.find(name);
        // An absent name leaves the field untouched, which is how the class's own default
        // survives.
        if (it == fields_.end())
            return;
        seen_.emplace(name);
        DataLocation where = where_;
        where.field = JoinField(where_.field, name);
        ReadFieldValue(*it, field, context_, where);
    }

    void CheckNoneUnknown() const {
        // Stops at the first key that no Visit asked for. As this runs after the reading, a bad
        // value in a known field is reported before a misspelt name.
        for (auto it = fields_.begin(); it != fields_.end(); ++it)
            if (!seen_.count(it.key())) {
                DataLocation where = where_;
                where.field = JoinField(where_.field, it.key());
                Fail(where, "unknown field");
            }
    }

private:
    const json& fields_;
    FieldReadContext& context_;
    const DataLocation& where_;
    std::set<std::string, std::less<>> seen_;
};

// Gathers the values in `out`, which WriteFields then moves away. If a class and its base list the
// same name, the later value replaces the earlier one.
class ObjectWriter final : public FieldVisitor {
public:
    ObjectWriter(FieldWriteContext& context, const DataLocation& where)
        : context_(context), where_(where) {}
    void Visit(std::string_view name, FieldRef field) override {
        DataLocation where = where_;
        where.field = JoinField(where_.field, name);
        out[std::string(name)] = WriteFieldValue(field, context_, where);
    }
    json out = json::object();

private:
    FieldWriteContext& context_;
    const DataLocation& where_;
};

// Keeps the FieldRefs rather than the values, so the result holds pointers into the visited object
// and must not be used after that object is gone.
class Collector final : public FieldVisitor {
public:
    void Visit(std::string_view name, FieldRef field) override {
        out.push_back({std::string(name), field});
    }
    std::vector<NamedField> out;
};

}  // namespace

std::string JoinField(const std::string& owner, std::string_view name) {
    if (owner.empty())
        return std::string(name);
    return owner + "." + std::string(name);
}

std::vector<NamedField> CollectFields(const ReflectFn& reflect) {
    Collector collector;
    Fields fields(collector);
    reflect(fields);
    // A member of a local isn't moved implicitly on return; without std::move the whole vector
    // would be copied.
    return std::move(collector.out);
}

AnimationCurve ReadCurve(const json& value, const DataLocation& where) {
    static constexpr std::string_view kExpected =
        "a curve: an array of keys [time, value] or [time, value, inTangent, outTangent]";
    const json* keys = &value;
    if (value.is_object()) {
        // The object form may hold "keys" and nothing else, so a stray name is an error here too.
        // The contains test must come first, since indexing a const object by a missing key is
        // undefined.
        if (value.size() != 1 || !value.contains("keys"))
            WrongKind(where, kExpected, value);
        keys = &value["keys"];
    }
    if (!keys->is_array())
        WrongKind(where, kExpected, value);
    std::vector<Keyframe> frames;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        const json& k = (*keys)[i];
        const DataLocation at = Inner(where, "[" + std::to_string(i) + "]");
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            WrongKind(at, kExpected, k);
        Keyframe f;
        f.time = ReadFloat(k[0], at);
        f.value = ReadFloat(k[1], at);
        // A key [1, 5] sets only time and value and leaves both tangents at Keyframe's defaults;
        // [1, 5, 0, 2] also sets inTangent to 0 and outTangent to 2.
        if (k.size() == 4) {
            f.inTangent = ReadFloat(k[2], at);
            f.outTangent = ReadFloat(k[3], at);
        }
        frames.push_back(f);
    }
    return AnimationCurve(std::move(frames));
}

json WriteCurve(const AnimationCurve& curve) {
    json keys = json::array();
    // Writes all four numbers for each key, so a curve authored with short keys comes back in the
    // long form with its tangents spelt out.
    for (const Keyframe& k : curve.Keys())
        keys.push_back(
            {Shortest(k.time), Shortest(k.value), Shortest(k.inTangent), Shortest(k.outTangent)});
    return keys;
}

void ReadFields(const json& fields, const ReflectFn& reflect, FieldReadContext& context,
                const DataLocation& where) {
    if (!fields.is_object())
        WrongKind(where, "an object of fields", fields);
    ObjectReader reader(fields, context, where);
    Fields f(reader);
    reflect(f);
    // Must follow reflect: until then no name has been seen and every key would count as unknown.
    reader.CheckNoneUnknown();
}

void ReadFieldValue(const json& v, const FieldRef& field, FieldReadContext& context,
                    const DataLocation& where) {
    // Containers come back here for each element or member, so a list of structs is checked as
    // strictly as a single value.
    std::visit(
        Overloaded{
            [&](bool* b) {
                if (!v.is_boolean())
                    WrongKind(where, "true or false", v);
                *b = v.get<bool>();
            },
            [&](int* i) {
                *i = static_cast<int>(ReadInteger(v, std::numeric_limits<int>::min(),
                                                  std::numeric_limits<int>::max(), where));
            },
            [&](const IntegerField& i) { i.set(i.value, ReadInteger(v, i.min, i.max, where)); },
            [&](float* f) { *f = ReadFloat(v, where); },
            [&](double* d) { *d = ReadNumber(v, where); },
            [&](char16_t* c) { *c = ReadChar16(v, where); },
            [&](std::string* s) {
                if (!v.is_string())
                    WrongKind(where, "a string", v);
                // Taken by reference, so an overlong text is refused before it is copied.
                const auto& text = v.get_ref<const std::string&>();
                if (text.size() > kMaxStringBytes)
                    Fail(where, "a string of at most " + std::to_string(kMaxStringBytes) +
                                    " bytes is expected, found " + std::to_string(text.size()));
                *s = text;
            },
            [&](Vec2* p) { *p = ReadVector<2>(v, where); },
            [&](Vec3* p) { *p = ReadVector<3>(v, where); },
            [&](Vec4* p) { *p = ReadVector<4>(v, where); },
            [&](Quat* q) {
                // Checked ahead of ReadVector so that the message asks for Euler angles and not
                // just for three numbers.
                if (!v.is_array() || v.size() != 3)
                    WrongKind(where, "Euler angles in degrees [x, y, z]", v);
                *q = math::FromEuler(ReadVector<3>(v, where));
            },
            [&](Color* c) { *c = ReadColor(v, where); },
            [&](AnimationCurve* c) {
                // A string is the path of a curve file. Its content passes the same checks as an
                // inline curve, and faults in it are reported against this field.
                if (v.is_string())
                    *c = ReadCurve(context.ReadCurveFile(v.get<std::string>(), where), where);
                else
                    *c = ReadCurve(v, where);
            },
            [&](const EnumField& e) {
                std::string names;
                for (const char* n : e.names)
                    names += std::string(names.empty() ? "" : ", ") + n;
                if (!v.is_string())
                    WrongKind(where, "one of " + names, v);
                const auto& s = v.get_ref<const std::string&>();
                // The position in the list is the enumeration's value, so the third name sets 2.
                // Reordering the names without the enumerators would change what existing data
                // means.
                for (std::size_t i = 0; i < e.names.size(); ++i)
                    if (s == e.names[i])
                        return e.set(e.value, static_cast<int>(i));
                Fail(where, "unknown value \"" + s + "\" (expected one of " + names + ")");
            },
            [&](const RefField& r) {
                if (v.is_null())
                    r.set(r.ref, nullptr);
                else
                    context.ReadRef(v, r, where);
            },
            [&](const AssetField& a) {
                if (v.is_null()) {
                    // Both parts are cleared, so null also removes an asset set by the class's
                    // defaults. A path left behind would be written out again on the next save.
                    a.handle->path.clear();
                    a.handle->data.reset();
                } else {
                    context.ReadAsset(v, a, where);
                }
            },
            [&](const ListField& l) {
                if (!v.is_array())
                    WrongKind(where, "an array", v);
                // The limit comes before the resize, so an oversized array never causes the
                // allocation.
                if (v.size() > kMaxListLength)
                    Fail(where, "an array of at most " + std::to_string(kMaxListLength) +
                                    " values is expected, found " + std::to_string(v.size()));
                // A vector takes the new length and keeps the elements it already had, so fields
                // absent from a struct element retain their earlier values. A fixed-size array
                // returns false unless the length matches.
                if (!l.resize(l.list, v.size()))
                    Fail(where, "expected an array of exactly " + std::to_string(l.size(l.list)) +
                                    " values, found " + std::to_string(v.size()));
                // Element pointers are taken only after the resize, which may move a vector's
                // storage.
                for (std::size_t i = 0; i < v.size(); ++i)
                    ReadFieldValue(v[i], l.at(l.list, i), context,
                                   Inner(where, "[" + std::to_string(i) + "]"));
            },
            [&](const StructField& s) {
                ReadFields(
                    v, [&](Fields& f) { s.reflect(s.value, f); }, context, where);
            },
            [&](const PropertyField& p) {
                if (!p.set)
                    Fail(where, "is read only");
                // get() first loads the current value into the property's buffer, the read
                // overwrites it, and set() hands it to the setter. If the read throws, the setter
                // isn't called.
                ReadFieldValue(v, p.get(), context, where);
                p.set();
            },
        },
        field.value);
}

json WriteFields(const ReflectFn& reflect, FieldWriteContext& context, const DataLocation& where) {
    ObjectWriter writer(context, where);
    Fields f(writer);
    reflect(f);
    return std::move(writer.out);
}

json WriteFieldValue(const FieldRef& field, FieldWriteContext& context, const DataLocation& where) {
    return std::visit(
        Overloaded{
            [&](bool* b) -> json { return *b; },
            [&](int* i) -> json { return *i; },
            [&](const IntegerField& i) -> json { return i.get(i.value); },
            [&](float* f) -> json { return Shortest(*f); },
            [&](double* d) -> json { return *d; },
            [&](char16_t* c) -> json { return EncodeUtf8(*c); },
            [&](std::string* s) -> json { return *s; },
            [&](Vec2* p) -> json { return WriteVector<2>(*p); },
            [&](Vec3* p) -> json { return WriteVector<3>(*p); },
            [&](Vec4* p) -> json { return WriteVector<4>(*p); },
            [&](Quat* q) -> json {
                // Euler angles read back from a quaternion carry float noise; a ten-thousandth
                // of a degree keeps files readable and stable from one save to the next.
                Vec3 e = math::ToEuler(*q);
                for (int i = 0; i < 3; ++i) {
                    // Rounding comes before the comparison, so 359.99997 becomes 360 and then 0.
                    // The test against 0 also matches negative zero and replaces it with plain 0.
                    e[i] = std::round(e[i] * 1e4f) / 1e4f;
                    if (e[i] == 0 || e[i] == 360)
                        e[i] = 0;
                }
                return WriteVector<3>(e);
            },
            [&](Color* c) -> json {
                return {Shortest(c->r), Shortest(c->g), Shortest(c->b), Shortest(c->a)};
            },
            [&](AnimationCurve* c) -> json { return WriteCurve(*c); },
            [&](const EnumField& e) -> json {
                const int i = e.get(e.value);
                // A value set from code may lie outside the names. Saving stops here, because the
                // reader accepts enumerations only by name. The sign is tested before the cast,
                // which would turn a negative into a huge index.
                if (i < 0 || static_cast<std::size_t>(i) >= e.names.size())
                    Fail(where, "enumeration value " + std::to_string(i) + " has no name");
                return e.names[static_cast<std::size_t>(i)];
            },
            [&](const RefField& r) -> json {
                Object* target = r.get(r.ref);
                // An empty reference becomes null, which the reader turns back into an empty one.
                return target ? context.WriteRef(r, *target, where) : json(nullptr);
            },
            [&](const AssetField& a) -> json {
                // Only the path is saved, so a handle that holds data but has no path is written
                // as null.
                return a.handle->path.empty() ? json(nullptr) : json(a.handle->path);
            },
            [&](const ListField& l) -> json {
                json out = json::array();
                for (std::size_t i = 0; i < l.size(l.list); ++i)
                    out.push_back(WriteFieldValue(l.at(l.list, i), context,
                                                  Inner(where, "[" + std::to_string(i) + "]")));
                return out;
            },
            [&](const StructField& s) -> json {
                return WriteFields([&](Fields& f) { s.reflect(s.value, f); }, context, where);
            },
            [&](const PropertyField& p) -> json {
                // Calls the getter at this moment, so the file records the value as it stands when
                // saved.
                return WriteFieldValue(p.get(), context, where);
            },
        },
        field.value);
}

}  // namespace teller
