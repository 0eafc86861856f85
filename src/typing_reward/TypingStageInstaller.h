#pragma once
// TypingStageInstaller: the game scene's bindings for the typing stage, its keyboards and the
// text typer.

#include "platform/di/Installer.h"

namespace teller {

class TypingStageInstaller : public di::Installer {
public:
    void InstallBindings(di::Container& container) override;

private:
    void BindTypingStage(di::Container& c);
    void BindLetterKeyboard(di::Container& c);
    void BindTextTyper(di::Container& c);
    void BindNumberKeyboard(di::Container& c);
};

}  // namespace teller
