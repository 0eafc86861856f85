#pragma once
// FindInspectRoot: the root a play-script path starts from, found by its first name.
//
// "Wallet" in "Wallet.Money" is looked up, in this order: among the instances the container
// (then its parents) has made or found, by type name; among the scene's components, by type
// name (the first in scene order, inactive objects included); among the scene's objects, by path.

#include <optional>
#include <string_view>

#include "platform/di/Container.h"
#include "platform/scene/Inspector.h"

namespace teller::di {

std::optional<InspectRoot> FindInspectRoot(const Container* container, Scene* scene,
                                           std::string_view name);

}  // namespace teller::di
