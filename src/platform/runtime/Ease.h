#pragma once
// Ease: the named easing functions, and Easing, which maps a tween's elapsed fraction to its
// progress.
//
// A named ease maps t in [0, 1] to progress, 0 at the start and 1 at the end; the Back and
// Elastic eases overshoot on the way. An Easing is either a named ease or an AnimationCurve. A
// curve is read across its keys' time range (a curve authored from 0 to 1 is read as it is), and
// may overshoot as well. Names are the enumerators' own ("OutQuad"), so data can name an ease,
// either as text (EaseFromName) or as an authored Ease field (TELLER_ENUM below).

#include <optional>
#include <string_view>

#include "platform/base/AnimationCurve.h"
#include "platform/reflect/Fields.h"

namespace teller {

// clang-format off
enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The engine's default ease for tweens.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float EaseValue(Ease ease, float t);
std::string_view EaseName(Ease ease);
// The ease of that exact name, or nothing.
std::optional<Ease> EaseFromName(std::string_view name);

class Easing {
public:
    Easing() = default;
    Easing(Ease ease) : ease_(ease) {}
    // An empty curve has nothing to say; it eases like the default ease.
    explicit Easing(AnimationCurve curve) : curve_(std::move(curve)) {}

    float Evaluate(float t) const;
    bool usesCurve() const { return !curve_.Empty(); }
    Ease ease() const { return ease_; }
    const AnimationCurve& curve() const { return curve_; }

private:
    Ease ease_ = kDefaultEase;
    AnimationCurve curve_;
};

}  // namespace teller

// clang-format off
TELLER_ENUM(teller::Ease, "Linear",
            "InSine", "OutSine", "InOutSine",
            "InQuad", "OutQuad", "InOutQuad",
            "InCubic", "OutCubic", "InOutCubic",
            "InQuart", "OutQuart", "InOutQuart",
            "InQuint", "OutQuint", "InOutQuint",
            "InExpo", "OutExpo", "InOutExpo",
            "InCirc", "OutCirc", "InOutCirc",
            "InBack", "OutBack", "InOutBack",
            "InElastic", "OutElastic", "InOutElastic",
            "InBounce", "OutBounce", "InOutBounce");
// clang-format on
