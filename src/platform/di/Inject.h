#pragma once
// Injection: finds a class's Construct(...) by its signature and calls it with resolved services.
// (The container itself lives in Container.h.)

#include <functional>

namespace teller {
class Component;
}

namespace teller::di {

class Container;

// Placeholder until the container lands: types without Construct need no injector.
template <class T>
std::function<void(Component&, Container&)> MakeInjector() {
    return {};
}

}  // namespace teller::di
