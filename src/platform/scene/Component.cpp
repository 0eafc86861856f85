/*
 * Reaches a component's surroundings through its owner, so these accessors need it attached, and
 * scene() and engine() need the owner to be in a scene too.
 */
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace teller {

Transform& Component::transform() const {
    return owner_->transform();
}

Scene& Component::scene() const {
    return *owner_->scene();
}

Engine& Component::engine() const {
    return *owner_->scene()->engine();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Otherwise only the flag is stored.
    if (owner_ && owner_->scene() && owner_->isLive())
        owner_->scene()->Refresh(*this);
}

CancellationToken Component::DestroyToken() const {
    return owner_->DestroyToken();
}

}  // namespace teller
