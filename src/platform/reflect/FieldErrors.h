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
// An entry with an empty field is about the component as a whole (a part its object lacks).
// The scene reader calls Validate after every field and reference of the scene and its templates
// is in place, and turns the first entry into a DataError ("file: object: Type.field: what").

#include <fmt/format.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/Color.h"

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
    // Each channel from 0 to 1.
    void RequireUnitColor(const std::string& field, const Color& c) {
        const float channels[4] = {c.r, c.g, c.b, c.a};
        for (float v : channels)
            if (!(v >= 0 && v <= 1)) {
                Add(field, fmt::format("each channel must be from 0 to 1, found ({}, {}, {}, {})",
                                       c.r, c.g, c.b, c.a));
                return;
            }
    }
    // A text, list or count of at most `bound`.
    void RequireSizeAtMost(std::string field, std::size_t size, std::size_t bound) {
        if (size > bound)
            Add(std::move(field), fmt::format("must hold at most {}, found {}", bound, size));
    }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

}  // namespace teller
