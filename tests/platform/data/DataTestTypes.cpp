/*
 * Registers the test components and their installer, and holds the log that all Probe objects
 * share, created on first use.
 */
#include "platform/data/DataTestTypes.h"

namespace teller::datatest {

std::vector<std::string>& Probe::Log() {
    static std::vector<std::string> log;
    return log;
}

TELLER_REGISTER_COMPONENT(Target);
TELLER_REGISTER_COMPONENT(DerivedTarget);
TELLER_REGISTER_COMPONENT(AllKinds);
TELLER_REGISTER_COMPONENT(Checked);
TELLER_REGISTER_COMPONENT(Probe);

}  // namespace teller::datatest

namespace {
using DataTestInstaller = teller::datatest::Installer;
TELLER_REGISTER_INSTALLER(DataTestInstaller);
}  // namespace
