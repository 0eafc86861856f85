#pragma once
// CopyTemplate: a deep copy of an object tree, made through the component registry and Reflect.
//
// The copy has the same names, active flags, local poses, components (with their enabled flags)
// and every reflected field value, read from the template as it is now: a value changed on a
// template before a copy is carried by that copy. Every reference that points into the copied
// tree (the root itself included) points at the matching object or component of the copy;
// references to anything outside it are kept. State a component does not reflect is not copied.
//
// The copy is detached: insert it into a scene, inject it and awaken it (di::Instantiate does
// all of that).

#include <memory>

#include "platform/scene/GameObject.h"

namespace teller {

std::unique_ptr<GameObject> CopyTemplate(GameObject& templateRoot);

}  // namespace teller
