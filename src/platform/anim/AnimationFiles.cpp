/*
 * Loads clips and controllers from disk: ReadJson opens and parses a file, and FromJson builds the
 * object from the result. Nothing is cached here, so loading one path twice reads it twice and
 * gives two separate objects.
 */
#include "platform/anim/AnimationFiles.h"

#include <fmt/format.h>

#include <fstream>
#include <iterator>

#include "platform/anim/AnimationJson.h"
#include "platform/reflect/DataError.h"
#include "platform/reflect/Json.h"

namespace teller {

namespace {

nlohmann::json ReadJson(const std::filesystem::path& assets, std::string_view path) {
    std::ifstream in(assets / std::filesystem::path(path), std::ios::binary);
    if (!in)
        throw AnimationDataError(fmt::format("{}: cannot open the file", path));
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    try {
        // The shared reader, for its nesting limit and its line and column.
        return ParseJson(text, std::string(path));
    } catch (const DataError& e) {
        // Converts the error so that callers meet the same type for bad syntax as for bad content.
        throw AnimationDataError(e.what());
    }
}

}  // namespace

std::shared_ptr<AnimationClip> LoadAnimationClip(const std::filesystem::path& assets,
                                                 std::string_view path) {
    return std::make_shared<AnimationClip>(AnimationClip::FromJson(ReadJson(assets, path), path));
}

std::shared_ptr<AnimatorController> LoadAnimatorController(const std::filesystem::path& assets,
                                                           std::string_view path) {
    // Holds `assets` by reference, so it must not be called after this function has returned.
    const auto clipFile = [&](std::string_view clip) -> std::shared_ptr<const AnimationClip> {
        return LoadAnimationClip(assets, clip);
    };
    return std::make_shared<AnimatorController>(
        AnimatorController::FromJson(ReadJson(assets, path), path, clipFile));
}

}  // namespace teller
