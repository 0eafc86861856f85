#pragma once
// Installer: a class whose one step fills a container with bindings, and the registry that finds
// installers by name, so that a scene file can list the installers of its container.
//
//     class RewardStageInstaller : public di::Installer {
//     public:
//         void InstallBindings(di::Container& c) override { c.BindFromScene<RewardStage>(); ... }
//     };
//     TELLER_REGISTER_INSTALLER(RewardStageInstaller);   // in the .cpp, once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/di/Container.h"

namespace teller::di {

class Installer {
public:
    virtual ~Installer() = default;
    virtual void InstallBindings(Container& container) = 0;
};

class InstallerRegistry {
public:
    using Factory = std::function<std::unique_ptr<Installer>()>;
    static InstallerRegistry& Instance();

    void Add(std::string name, Factory create);
    bool Contains(std::string_view name) const;
    // Creates the named installer and runs its install step; an unknown name is a WiringError.
    void Install(std::string_view name, Container& container) const;
    const std::map<std::string, Factory, std::less<>>& installers() const { return installers_; }

    template <class T>
    static bool Register(std::string name) {
        Instance().Add(std::move(name), [] { return std::make_unique<T>(); });
        return true;
    }

private:
    std::map<std::string, Factory, std::less<>> installers_;
};

}  // namespace teller::di

#define TELLER_REGISTER_INSTALLER_CAT2(a, b) a##b
#define TELLER_REGISTER_INSTALLER_CAT(a, b) TELLER_REGISTER_INSTALLER_CAT2(a, b)
#define TELLER_REGISTER_INSTALLER(Type)                                                     \
    [[maybe_unused]] static const bool TELLER_REGISTER_INSTALLER_CAT(kInstallerRegistered_, \
                                                                     __COUNTER__) =         \
        ::teller::di::InstallerRegistry::Register<Type>(#Type)
