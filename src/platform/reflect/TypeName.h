#pragma once
// TypeNameOf<T>(): the name a type goes by in data and messages.
//
// A component's registry name (kTypeName); for any other class its C++ name without namespaces
// ("Wallet" for teller::Wallet).

#include <string>
#include <typeinfo>

namespace teller::di {

std::string ReadableTypeName(const std::type_info& type);

template <class T>
std::string TypeNameOf() {
    if constexpr (requires { T::kTypeName; })
        return std::string(T::kTypeName);
    else
        return ReadableTypeName(typeid(T));
}

}  // namespace teller::di
