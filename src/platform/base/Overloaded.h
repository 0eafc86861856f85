#pragma once
// Overloaded: a visitor made of several lambdas, for std::visit.
//
//     std::visit(Overloaded{[](int i) { ... }, [](const std::string& s) { ... }}, value);

namespace teller {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace teller
