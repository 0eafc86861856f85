#pragma once
// AssetRoot: the folder that authored data is read from, and how its files are named in messages.
//
// Scenes are `scenes/<Name>.scene.json` and templates `templates/<Name>.template.json` under the
// root; every other asset is named by its path under the root. The default root is the
// installed tree beside the running binary (bin/../share/teller, shown by its path) when there
// is one, else the source tree's assets/ folder, shown as "assets"; `--assets DIR` points at
// another tree (tests, designers), shown as given.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace teller {

struct AssetRoot {
    std::filesystem::path dir;
    std::string display;  // how dir is written in messages

    static AssetRoot Default();
    static AssetRoot At(const std::filesystem::path& dir);
    // The value of `--assets DIR` (or `--assets=DIR`) among the arguments, if present.
    static std::optional<AssetRoot> FromArgs(std::span<char* const> args);

    std::filesystem::path File(std::string_view relative) const { return dir / relative; }
    std::string Display(std::string_view relative) const;

    static std::string ScenePath(std::string_view sceneName);
    static std::string TemplatePath(std::string_view templateName);
};

// Whether a path written in data stays under the root: relative, no "..", no empty part.
bool IsSafeAssetPath(std::string_view path);
// Whether a scene or template name can be a file name: letters, digits, '_', '-', '.', ' '.
bool IsSafeName(std::string_view name);

}  // namespace teller
