#pragma once
// Reading animation files from an assets folder.
//
// Paths are written as in the data, relative to the assets folder
// ("animation/client.animator.json"), and so are the clip files that a controller names. Errors
// name the file and the element. The asset library registers these as the loaders of the kinds
// "animator" and "clip".

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimatorController.h"

namespace teller {

std::shared_ptr<AnimationClip> LoadAnimationClip(const std::filesystem::path& assets,
                                                 std::string_view path);
std::shared_ptr<AnimatorController> LoadAnimatorController(const std::filesystem::path& assets,
                                                           std::string_view path);

}  // namespace teller
