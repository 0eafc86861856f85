#pragma once
// Components, an asset type and an enumeration used by the authored-data and wiring tests.
// They are registered in DataTestTypes.cpp under names no game type uses.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/di/ComponentRegistry.h"
#include "platform/di/Installer.h"
#include "platform/reflect/Asset.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/scene/AssetLibrary.h"
#include "platform/scene/Component.h"

namespace teller::datatest {
enum class Mood { Calm, Angry, Sleepy };
}  // namespace teller::datatest
TELLER_ENUM(teller::datatest::Mood, "Calm", "Angry", "Sleepy");

namespace teller::datatest {

struct Material {
    static constexpr std::string_view kAssetKind = "datatest-material";
    Color color;
    std::string label;
    void Reflect(Fields& f) {
        f("color", color);
        f("label", label);
    }
};
// May be reloaded in place, as the renderer's material is. Declared beside the type: the library
// asks for it where it registers the kind, in every file that makes a TestLibrary.
inline void ReplaceAsset(Material& old, const Material& fresh) {
    old = fresh;
}

struct Inner {
    int a = 0;
    std::vector<Vec3> points;
    void Reflect(Fields& f) {
        f("a", a);
        f("points", points);
    }
    bool operator==(const Inner&) const = default;
};

class Target : public Component {
public:
    TELLER_COMPONENT(DataTarget)
    int value = 0;
    Ref<GameObject> self;
    void Reflect(Fields& f) override {
        f("value", value);
        f("self", self);
    }
};

class DerivedTarget : public Target {
public:
    TELLER_COMPONENT(DataDerivedTarget)
    bool extra = false;
    void Reflect(Fields& f) override {
        Target::Reflect(f);
        f("extra", extra);
    }
};

// Refuses an empty point list, and a positive share without a target (a reference, so the check
// must run after references are resolved).
class Checked : public Component {
public:
    TELLER_COMPONENT(DataChecked)
    std::vector<Ref<GameObject>> points;
    float share = 0;
    Ref<GameObject> target;
    void Reflect(Fields& f) override {
        f("points", points);
        f("share", share);
        f("target", target);
    }
    void Validate(FieldErrors& errors) const override {
        if (points.empty())
            errors.Add("points", "needs at least one point");
        if (share > 0 && !target)
            errors.Add("target", "needs a target when share is above 0");
    }
};

class AllKinds : public Component {
public:
    TELLER_COMPONENT(DataAllKinds)
    bool flag = false;
    int count = 0;
    std::uint8_t small = 0;
    std::int64_t big = 0;
    float ratio = 0;
    double precise = 0;
    char16_t letter = u'a';
    std::string text;
    Vec2 v2{0};
    Vec3 v3{0};
    Vec4 v4{0};
    Quat turn = math::kIdentity;
    Color tint;
    AnimationCurve curve;
    Mood mood = Mood::Calm;
    Ref<GameObject> object;
    Ref<Target> target;
    Asset<Material> material;
    std::vector<int> numbers;
    std::array<float, 3> fixed{};
    std::vector<Ref<GameObject>> objects;
    std::vector<std::string> words;
    Inner inner;
    std::vector<Inner> inners;

    void Reflect(Fields& f) override {
        f("flag", flag)("count", count)("small", small)("big", big)("ratio", ratio);
        f("precise", precise)("letter", letter)("text", text)("v2", v2)("v3", v3)("v4", v4);
        f("turn", turn)("tint", tint)("curve", curve)("mood", mood)("object", object);
        f("target", target)("material", material)("numbers", numbers)("fixed", fixed);
        f("objects", objects)("words", words)("inner", inner)("inners", inners);
    }
};

// An asset library that loads the test material kind.
struct TestLibrary : AssetLibrary {
    explicit TestLibrary(AssetRoot root) : AssetLibrary(std::move(root)) {
        RegisterReflected<Material>();
    }
};

// Writes what happens to it into a shared list, to check that injection comes first.
class Probe : public Component {
public:
    TELLER_COMPONENT(DataProbe)
    static std::vector<std::string>& Log();
    std::string label;
    void Reflect(Fields& f) override { f("label", label); }
    void Construct(Target& target) {
        injected = &target;
        Log().push_back(label + ":construct");
    }
    Target* injected = nullptr;

protected:
    void OnCreate() override { Log().push_back(label + ":create"); }
    void OnEnable() override { Log().push_back(label + ":enable"); }
};

// Binds the scene's one DataTarget, which every DataProbe asks for.
class Installer : public di::Installer {
public:
    void InstallBindings(di::Container& c) override { c.BindFromScene<Target>(); }
};

}  // namespace teller::datatest
