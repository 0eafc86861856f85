#pragma once
// FieldErrors: what a component finds wrong with its own authored fields once they are read.
//
// A component overrides Component::Validate and adds one entry per fault, naming the field as
// Reflect names it:
//
//     void Validate(FieldErrors& errors) const override {
//         if (points.empty()) errors.Add("points", "needs at least one point");
//     }
//
// The scene reader calls Validate after every field and reference of the scene and its templates
// is in place, and turns the first entry into a DataError ("file: object: Type.field: what").

#include <fmt/format.h>

#include <string>
#include <vector>

namespace teller {

class FieldErrors {
public:
    struct Entry {
        std::string field;
        std::string what;
    };

    void Add(std::string field, std::string what) {
        entries_.push_back({std::move(field), std::move(what)});
    }
    // The usual range checks, with the value found in the message.
    void RequireAbove(std::string field, double value, double bound) {
        if (!(value > bound))
            Add(std::move(field), fmt::format("must be above {}, found {}", bound, value));
    }
    void RequireAtLeast(std::string field, double value, double bound) {
        if (!(value >= bound))
            Add(std::move(field), fmt::format("must not be below {}, found {}", bound, value));
    }
    void RequireWithin(std::string field, double value, double low, double high) {
        if (!(value >= low && value <= high))
            Add(std::move(field), fmt::format("must be from {} to {}, found {}", low, high, value));
    }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace teller
