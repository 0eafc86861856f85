// Every component the sources register is in the registry of a program linked from the modules:
// the registrations are static initialisers nothing else refers to, which a linker drops from a
// static library unless the library is linked whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "platform/base/SourcePaths.h"
#include "platform/di/ComponentRegistry.h"

namespace teller {
namespace {

std::vector<std::string> RegisteredInSources() {
    const std::filesystem::path src =
        std::filesystem::path(TELLER_SOURCE_ASSETS).parent_path() / "src";
    const std::regex registration(R"(TELLER_REGISTER_COMPONENT\(((?:\w+::)*(\w+))\))");
    std::vector<std::string> names;
    for (const auto& file : std::filesystem::recursive_directory_iterator(src)) {
        if (file.path().extension() != ".cpp")
            continue;
        std::ifstream in(file.path());
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        for (std::sregex_iterator m(text.begin(), text.end(), registration), end; m != end; ++m)
            names.push_back((*m)[1]);  // as written, qualified or not
    }
    return names;
}

TEST(RegisteredComponents, EveryRegistrationInTheSourcesIsLinkedIn) {
    const std::vector<std::string> names = RegisteredInSources();
    ASSERT_GT(names.size(), 50u) << "the scan found too few registrations to be looking right";
    // A class in a namespace is registered under its qualified name or its own.
    for (const std::string& name : names) {
        const std::string own =
            name.substr(name.rfind(':') == std::string::npos ? 0 : name.rfind(':') + 1);
        EXPECT_TRUE(ComponentRegistry::Instance().Find(name) ||
                    ComponentRegistry::Instance().Find(own))
            << name;
    }
}

}  // namespace
}  // namespace teller
