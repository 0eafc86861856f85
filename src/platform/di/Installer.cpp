/*
 * Keeps one process-wide map from installer names to factories and runs installers by name. The
 * map is built on first use, so registrations made by static initialisers in other files can come
 * in any order.
 */
#include "platform/di/Installer.h"

namespace teller::di {

InstallerRegistry& InstallerRegistry::Instance() {
    static InstallerRegistry registry;  // filled by static registrations before main
    return registry;
}

void InstallerRegistry::Add(std::string name, Factory create) {
    if (installers_.count(name))
        throw std::logic_error("installer registered twice: " + name);
    installers_.emplace(std::move(name), std::move(create));
}

bool InstallerRegistry::Contains(std::string_view name) const {
    return installers_.find(name) != installers_.end();
}

void InstallerRegistry::Install(std::string_view name, Container& container) const {
    auto it = installers_.find(name);
    if (it == installers_.end())
        throw WiringError("wiring error: no installer named \"" + std::string(name) + "\"");
    // The installer is destroyed when this statement ends, so no binding may keep a reference to
    // it.
    it->second()->InstallBindings(container);
}

}  // namespace teller::di
