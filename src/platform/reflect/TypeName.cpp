/*
 * Turns a compiler's type name into a short readable one: it demangles the name, then cuts off the
 * outer scopes.
 */
#include "platform/reflect/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace teller::di {

std::string ReadableTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns malloc'ed memory, so it must be released with free.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop namespaces and enclosing scopes, but not the ones inside template arguments.
    std::size_t depth = 0, cut = 0;
    // "teller::Box<teller::Coin>" becomes "Box<teller::Coin>": only a "::" at depth 0 moves the
    // cut.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '<')
            ++depth;
        if (name[i] == '>' && depth > 0)
            --depth;
        if (depth == 0 && name.compare(i, 2, "::") == 0)
            cut = i + 2;
    }
    return name.substr(cut);
}

}  // namespace teller::di
