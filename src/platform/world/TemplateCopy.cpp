/*
 * Copies an object tree in two passes that share a map from each source object or component to its
 * counterpart. The first pass recurses through the tree, building objects and components and
 * filling both the map and a list of component pairs. The second walks that list and copies
 * reflected fields, looking up each reference in the map. The map must be complete before the
 * first field is copied, since a reference may point anywhere in the tree.
 */
#include "platform/world/TemplateCopy.h"

#include <stdexcept>
#include <unordered_map>

#include "platform/base/Overloaded.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldJson.h"

namespace teller {

namespace {

using Remap = std::unordered_map<const Object*, Object*>;

void CopyValue(const FieldRef& from, const FieldRef& to, const Remap& remap);

// Pairs fields by position, not by name, so both sides must list them in the same order. If the
// lists differ in length, the surplus fields are left alone.
void CopyFields(const ReflectFn& from, const ReflectFn& to, const Remap& remap) {
    const std::vector<NamedField> source = CollectFields(from);
    const std::vector<NamedField> target = CollectFields(to);
    for (std::size_t i = 0; i < source.size() && i < target.size(); ++i)
        CopyValue(source[i].field, target[i].field, remap);
}

void CopyValue(const FieldRef& from, const FieldRef& to, const Remap& remap) {
    // Both sides come from the same Reflect of the same type, so their kinds match.
    std::visit(Overloaded{
                   [&](const EnumField& s) {
                       const auto& d = std::get<EnumField>(to.value);
                       d.set(d.value, s.get(s.value));
                   },
                   [&](const IntegerField& s) {
                       const auto& d = std::get<IntegerField>(to.value);
                       d.set(d.value, s.get(s.value));
                   },
                   [&](const RefField& s) {
                       const auto& d = std::get<RefField>(to.value);
                       Object* target = s.get(s.ref);
                       // A null reference, or one to something outside the copied tree, has no
                       // match here and is passed on unchanged.
                       if (auto it = remap.find(target); target && it != remap.end())
                           target = it->second;
                       d.set(d.ref, target);
                   },
                   [&](const AssetField& s) { *std::get<AssetField>(to.value).handle = *s.handle; },
                   [&](const ListField& s) {
                       const auto& d = std::get<ListField>(to.value);
                       const std::size_t n = s.size(s.list);
                       // The target must reach the source's length before elements are copied by
                       // index. If it refuses the resize, no elements are copied.
                       if (!d.resize(d.list, n))
                           return;
                       for (std::size_t i = 0; i < n; ++i)
                           CopyValue(s.at(s.list, i), d.at(d.list, i), remap);
                   },
                   [&](const StructField& s) {
                       const auto& d = std::get<StructField>(to.value);
                       CopyFields([&](Fields& f) { s.reflect(s.value, f); },
                                  [&](Fields& f) { d.reflect(d.value, f); }, remap);
                   },
                   [&](const PropertyField& s) {
                       const auto& d = std::get<PropertyField>(to.value);
                       // A property without a setter is skipped, as a value written to it could
                       // not be applied.
                       if (!d.set)
                           return;
                       // The setter takes no argument, so the value has to be written through the
                       // target's reference before it is called.
                       CopyValue(s.get(), d.get(), remap);
                       d.set();
                   },
                   [&](auto* s) { *std::get<decltype(s)>(to.value) = *s; },
               },
               from.value);
}

// Non-owning: the two trees own these components and must outlive the list.
struct Pair {
    Component* from;
    Component* to;
};

std::unique_ptr<GameObject> CopyStructure(GameObject& source, Remap& remap,
                                          std::vector<Pair>& pairs) {
    auto copy = std::make_unique<GameObject>(source.name());
    copy->SetActive(source.activeSelf());
    Transform& t = copy->transform();
    t.SetLocalPosition(source.transform().localPosition());
    t.SetLocalRotation(source.transform().localRotation());
    t.SetLocalScale(source.transform().localScale());
    remap[&source] = copy.get();
    for (const auto& c : source.components()) {
        const ComponentType* type = ComponentRegistry::Instance().Find(c->TypeName());
        if (!type)
            throw std::logic_error("cannot copy " + source.Path() + ": component type " +
                                   std::string(c->TypeName()) + " is not registered");
        std::unique_ptr<Component> made = type->create();
        // Taken before the move, which empties the pointer but leaves the component at the same
        // address.
        Component& m = *made;
        copy->Attach(std::move(made));
        if (!c->enabled())
            m.SetEnabled(false);
        remap[c.get()] = &m;
        pairs.push_back({c.get(), &m});
    }
    for (const auto& child : source.children())
        copy->AdoptChild(CopyStructure(*child, remap, pairs));
    return copy;
}

}  // namespace

std::unique_ptr<GameObject> CopyTemplate(GameObject& templateRoot) {
    Remap remap;
    std::vector<Pair> pairs;
    auto copy = CopyStructure(templateRoot, remap, pairs);
    // With root A holding children B and C, a field in B that refers to C finds C's copy, although
    // C was built after B.
    for (const Pair& p : pairs)
        CopyFields([&](Fields& f) { p.from->Reflect(f); }, [&](Fields& f) { p.to->Reflect(f); },
                   remap);
    return copy;
}

}  // namespace teller
