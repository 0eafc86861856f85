#pragma once
// AlphaTarget: anything whose opacity a tween can fade (images, sprites).
//
// Alpha runs from 0 (transparent) to 1 (opaque). A component that implements it is followed by
// the tweens that fade it: when its object is destroyed, they are killed.

namespace teller {

class AlphaTarget {
public:
    virtual ~AlphaTarget() = default;
    virtual float alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
};

}  // namespace teller
