#pragma once
// Instantiate: makes a live, injected copy of a template in a scene.
//
// Copies the template (CopyTemplate), places the copy under `parent` (null: the scene's top
// level) at the world `position` and `rotation`, injects every component of the copy from
// `container`, and only then awakens it, so every Construct runs before the first OnCreate and
// OnEnable. If an injection fails the copy is destroyed and the error goes on to the caller.

#include "platform/base/Math.h"
#include "platform/di/Container.h"
#include "platform/scene/Scene.h"

namespace teller::di {

GameObject& Instantiate(Container& container, Scene& scene, GameObject& templateRoot, Vec3 position,
                        const Quat& rotation = math::kIdentity, GameObject* parent = nullptr);

}  // namespace teller::di
