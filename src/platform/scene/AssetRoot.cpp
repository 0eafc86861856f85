/*
 * Decides which folder assets are read from, and builds or checks the paths used under it.
 * FromArgs returns nothing when the option is absent, which leaves a caller free to fall back on
 * Default, where an installed tree wins over the source one. ScenePath and TemplatePath join the
 * name they are given unchecked; IsSafeAssetPath and IsSafeName judge the text alone, without
 * touching the disk.
 */
#include "platform/scene/AssetRoot.h"

#include <cctype>

#include "platform/base/SourcePaths.h"

namespace teller {

namespace {

// The installed tree beside the running binary (bin/../share/teller), if there is one.
std::optional<std::filesystem::path> InstalledAssets() {
#ifdef TELLER_INSTALLED_ASSETS
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return std::nullopt;
    const std::filesystem::path dir =
        (exe.parent_path() / TELLER_INSTALLED_ASSETS).lexically_normal();
    // The error_code overload makes a missing folder read as false instead of throwing, so the
    // caller gets the source tree.
    if (std::filesystem::is_directory(dir / "scenes", ec))
        return dir;
#endif
    return std::nullopt;
}

}  // namespace

AssetRoot AssetRoot::Default() {
    // Looked up once: the binary does not move while it runs.
    static const std::optional<std::filesystem::path> installed = InstalledAssets();
    if (installed)
        return At(*installed);
    return {TELLER_SOURCE_ASSETS, "assets"};
}

AssetRoot AssetRoot::At(const std::filesystem::path& dir) {
    std::string shown = dir.generic_string();
    // Only the shown text is trimmed: "data//" is shown as "data", while the size test keeps a
    // lone "/".
    while (shown.size() > 1 && shown.back() == '/')
        shown.pop_back();
    return {dir, shown};
}

std::optional<AssetRoot> AssetRoot::FromArgs(std::span<char* const> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i] ? args[i] : "";
        // As the last argument, "--assets" has no value and is passed over.
        if (arg == "--assets" && i + 1 < args.size() && args[i + 1])
            return At(args[i + 1]);
        if (arg.starts_with("--assets="))
            return At(std::string(arg.substr(9)));
    }
    return std::nullopt;
}

std::string AssetRoot::Display(std::string_view relative) const {
    return display + "/" + std::string(relative);
}

std::string AssetRoot::ScenePath(std::string_view sceneName) {
    return "scenes/" + std::string(sceneName) + ".scene.json";
}

std::string AssetRoot::TemplatePath(std::string_view templateName) {
    return "templates/" + std::string(templateName) + ".template.json";
}

bool IsSafeAssetPath(std::string_view path) {
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos)
        return false;
    std::size_t start = 0;
    // The test is <= so that a trailing slash is caught: for "a/" start becomes 2, the size, and
    // one more turn finds an empty part.
    while (start <= path.size()) {
        const std::size_t slash = path.find('/', start);
        const std::string_view part =
            path.substr(start, slash == std::string_view::npos ? path.npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

bool IsSafeName(std::string_view name) {
    if (name.empty() || name == "." || name == "..")
        return false;
    for (const char c : name) {
        // isalnum is undefined for negative values, which a plain char may hold.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '_' && c != '-' && c != '.' && c != ' ')
            return false;
    }
    return true;
}

}  // namespace teller
