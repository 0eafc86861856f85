#pragma once
// FieldEditor: a component's reflected fields as ImGui widgets, edited in place through the same
// field list that loading and play scripts use.
//
//     FieldEditor editor;
//     if (auto edited = editor.Draw(component))   // the top-level field the user changed
//         edits.Record(component, *edited);
//
// Numbers, flags, text, vectors, rotations (Euler degrees), colours and enumerations are
// editable; references, assets and curves are shown. Call inside an ImGui window.

#include <optional>
#include <string>

namespace teller {

class Component;

class FieldEditor {
public:
    // Draws every field; returns the name of the top-level field changed this frame, if any.
    std::optional<std::string> Draw(Component& component);
};

}  // namespace teller
