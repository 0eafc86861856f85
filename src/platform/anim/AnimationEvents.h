#pragma once
// AnimationEvents: the operations of a component that animation clips may call by name.
//
// A clip lists events, each a time and the name of an operation. When the clip's time passes an
// event, the animator calls every operation of that name that a component on the animator's own
// object registers. A component registers its operations once, beside its fields:
//
//     void ReflectAnimationEvents(AnimationEvents& e) override {
//         Base::ReflectAnimationEvents(e);
//         e("ShowID", [this] { ShowID(); });
//     }
//
// Game code never calls these operations itself; the animation data does.

#include <functional>
#include <string_view>

namespace teller {

class AnimationEvents {
public:
    virtual ~AnimationEvents() = default;
    virtual void operator()(std::string_view name, const std::function<void()>& operation) = 0;
};

}  // namespace teller
