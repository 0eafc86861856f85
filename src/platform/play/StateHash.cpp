/*
 * Reduces a scene to one 64-bit hash per object and those to a single hash. For each object a byte
 * string is built from its name, active flag, local pose and reflected component fields, then
 * hashed; the tree walk pairs the result with a path. Whatever enters the bytes must come out the
 * same in two runs of the same input, so memory addresses are kept out. The order of objects and
 * components counts as part of the state.
 */
#include "platform/play/StateHash.h"

#include <cstdio>
#include <map>
#include <variant>

#include "platform/reflect/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

namespace {

// Appends every reflected value's bytes; references by where their target stands (its name and
// place in the tree), which is the same in two runs of the same input.
class Hasher final : public FieldVisitor {
public:
    // Shares the caller's string: HashObjectState writes its own markers into it between the
    // fields added here.
    explicit Hasher(std::string& out) : out_(out) {}

    void Visit(std::string_view, FieldRef field) override { Append(field); }

    void Append(const FieldRef& field) {
        std::visit([this](const auto& value) { Add(value); }, field.value);
    }

private:
    // Copies memory as it is, so T must hold no pointers or padding. Floats are compared bit for
    // bit: even 0.0f and -0.0f differ.
    template <class T>
    void Bytes(const T& value) {
        out_.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    void Add(bool* v) { out_ += *v ? '1' : '0'; }
    void Add(int* v) { Bytes(*v); }
    void Add(float* v) { Bytes(*v); }
    void Add(double* v) { Bytes(*v); }
    void Add(char16_t* v) { Bytes(*v); }
    void Add(std::string* v) {
        // The length keeps neighbouring strings apart: "ab", "c" and "a", "bc" would otherwise
        // give the same bytes.
        Bytes(v->size());
        out_ += *v;
    }
    void Add(Vec2* v) { Bytes(*v); }
    void Add(Vec3* v) { Bytes(*v); }
    void Add(Vec4* v) { Bytes(*v); }
    void Add(Quat* v) { Bytes(*v); }
    void Add(Color* v) { Bytes(*v); }
    void Add(AnimationCurve* v) { Bytes(v->Keys().size()); }
    void Add(const EnumField& f) { Bytes(f.get(f.value)); }
    void Add(const IntegerField& f) { Bytes(f.get(f.value)); }
    void Add(const AssetField& f) { out_ += f.handle->path; }
    void Add(const RefField& f) {
        // A reference to a component is hashed through its object. A null target fails both casts
        // and becomes '-'.
        Object* target = f.get(f.ref);
        GameObject* object = nullptr;
        if (auto* component = dynamic_cast<Component*>(target))
            object = &component->gameObject();
        else
            object = dynamic_cast<GameObject*>(target);
        if (!object) {
            out_ += '-';
            return;
        }
        out_ += object->name();
        Bytes(object->treeOrder());
    }
    void Add(const ListField& f) {
        const std::size_t n = f.size(f.list);
        // The count comes first, so that an element moving from one list to the next changes the
        // bytes.
        Bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            Append(f.at(f.list, i));
    }
    void Add(const PropertyField& f) { Append(f.get()); }
    // Visits the struct's members with this same visitor, so nested structs and lists append to
    // the same string in order.
    void Add(const StructField& f) {
        Fields fields(*this);
        f.reflect(f.value, fields);
    }
    // Kinds added later hash as their kind only, until they are listed here.
    template <class T>
    void Add(const T&) {
        out_ += '?';
    }

    std::string& out_;
};

// Local values, so moving a parent changes the parent's hash and not those of its children.
void AppendPose(std::string& out, const Transform& t) {
    const Vec3 p = t.localPosition();
    const Quat q = t.localRotation();
    const Vec3 s = t.localScale();
    const float values[] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
    out.append(reinterpret_cast<const char*>(values), sizeof values);
}

// Parents come before their children. Siblings of the same name are numbered from the second on:
// three called Coin become "Coin", "Coin#1" and "Coin#2".
void HashTree(GameObject& object, const std::string& path, ObjectHashes& out) {
    out.emplace_back(path, HashObjectState(object));
    std::map<std::string, int> seen;
    for (const auto& child : object.children()) {
        const int index = seen[child->name()]++;
        std::string childPath = path + "/" + child->name();
        if (index > 0)
            childPath += "#" + std::to_string(index);
        HashTree(*child, childPath, out);
    }
}

}  // namespace

// FNV-1a: passing an earlier result as `seed` continues it, as if the bytes had been joined.
// `unsigned char` matters, since a signed one would spread its sign into the upper bits.
std::uint64_t HashBytes(std::string_view bytes, std::uint64_t seed) {
    std::uint64_t h = seed;
    for (const unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string HashToHex(std::uint64_t hash) {
    // 16 digits and the terminating zero; 255 becomes "00000000000000ff".
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Covers this object alone, without its children, which HashTree hashes separately.
std::uint64_t HashObjectState(GameObject& object) {
    std::string state = object.name();
    state += object.activeSelf() ? '1' : '0';
    AppendPose(state, object.transform());
    Hasher hasher(state);
    Fields fields(hasher);
    for (const auto& c : object.components()) {
        state += '|';
        state += c->TypeName();
        state += c->enabled() ? '1' : '0';
        c->Reflect(fields);
    }
    return HashBytes(state);
}

ObjectHashes HashSceneState(Scene& scene) {
    ObjectHashes out;
    std::map<std::string, int> seen;
    for (const auto& root : scene.roots()) {
        // Roots have no parent to number them, so the rule of HashTree is repeated here.
        const int index = seen[root->name()]++;
        HashTree(*root, index > 0 ? root->name() + "#" + std::to_string(index) : root->name(), out);
    }
    return out;
}

// Paths are hashed along with the values, so a renamed or reordered object changes the result.
std::uint64_t CombineHashes(const ObjectHashes& hashes) {
    std::uint64_t h = HashBytes({});
    for (const auto& [path, hash] : hashes) {
        h = HashBytes(path, h);
        h = HashBytes(std::string_view(reinterpret_cast<const char*>(&hash), sizeof hash), h);
    }
    return h;
}

}  // namespace teller
