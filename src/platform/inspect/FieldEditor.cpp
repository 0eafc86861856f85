/*
 * Draws ImGui widgets for a component's reflected fields and reports which top-level field the
 * user changed. FieldEditor::Draw passes a WidgetVisitor to the component's Reflect; each Visit
 * picks the Widget overload for the field's kind, and that widget writes an edit straight back
 * through the field's pointer or setter. Lists and properties recurse through Draw, structs
 * through a nested visitor one level deeper. As ImGui is immediate-mode, this has to run inside an
 * ImGui frame, on each frame the fields should be visible.
 */
#include "platform/inspect/FieldEditor.h"

#include <imgui.h>

#include <cstring>
#include <string>
#include <variant>

#include "platform/reflect/Fields.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace teller {

namespace {

std::string TargetName(Object* target) {
    if (!target)
        return "(none)";
    // A component is named by its object's path plus its type, which tells apart several
    // components on one object.
    if (auto* component = dynamic_cast<Component*>(target))
        return component->gameObject().Path() + " : " + std::string(component->TypeName());
    if (auto* object = dynamic_cast<GameObject*>(target))
        return object->Path();
    return "(object)";
}

class WidgetVisitor final : public FieldVisitor {
public:
    void Visit(std::string_view name, FieldRef field) override {
        const std::string label(name);
        ImGui::PushID(label.c_str());
        const bool changed = Draw(label.c_str(), field);
        // The ID is popped before the early return, so pushes and pops stay balanced whether or
        // not the field changed.
        ImGui::PopID();
        if (!changed)
            return;
        changedInside_ = true;
        // Changes at any depth set the flag, but only a top-level visitor records a name, and the
        // first one in a pass wins.
        if (depth_ == 0 && !edited)
            edited = label;
    }

    std::optional<std::string> edited;

private:
    bool Draw(const char* label, const FieldRef& field) {
        return std::visit([&](const auto& value) { return Widget(label, value); }, field.value);
    }

    bool Widget(const char* l, bool* v) { return ImGui::Checkbox(l, v); }
    bool Widget(const char* l, int* v) { return ImGui::DragInt(l, v); }
    bool Widget(const char* l, float* v) { return ImGui::DragFloat(l, v, 0.01f); }
    bool Widget(const char* l, double* v) { return ImGui::InputDouble(l, v); }
    bool Widget(const char* l, char16_t* v) {
        // The box holds one character plus its terminator. A value of 128 or above is shown as '?'
        // but stays as it is until the user edits it; clearing the box stores 0.
        char text[8] = {static_cast<char>(*v < 128 ? *v : '?'), 0};
        if (!ImGui::InputText(l, text, 2))
            return false;
        *v = static_cast<unsigned char>(text[0]);
        return true;
    }
    bool Widget(const char* l, std::string* v) {
        char text[1024];
        std::strncpy(text, v->c_str(), sizeof text - 1);
        // strncpy writes no terminator when the string has 1023 bytes or more, so the last byte is
        // set by hand.
        text[sizeof text - 1] = 0;
        if (!ImGui::InputText(l, text, sizeof text))
            return false;
        *v = text;
        return true;
    }
    // The vector widgets read and write consecutive floats starting at x, so they rely on the
    // components lying next to each other in memory.
    bool Widget(const char* l, Vec2* v) { return ImGui::DragFloat2(l, &v->x, 0.01f); }
    bool Widget(const char* l, Vec3* v) { return ImGui::DragFloat3(l, &v->x, 0.01f); }
    bool Widget(const char* l, Vec4* v) { return ImGui::DragFloat4(l, &v->x, 0.01f); }
    bool Widget(const char* l, Quat* v) {
        // The rotation is edited as Euler angles and converted back only after an edit, so merely
        // showing it never alters the stored quaternion.
        Vec3 euler = math::ToEuler(*v);
        if (!ImGui::DragFloat3(l, &euler.x, 0.5f))
            return false;
        *v = math::FromEuler(euler);
        return true;
    }
    bool Widget(const char* l, Color* v) { return ImGui::ColorEdit4(l, &v->r); }
    bool Widget(const char* l, AnimationCurve* v) {
        ImGui::Text("%s: curve of %zu keys", l, v->Keys().size());
        return false;
    }
    bool Widget(const char* l, const EnumField& f) {
        // A value outside the name list shows as "?" with no entry marked, and stays until the
        // user picks one.
        int value = f.get(f.value);
        const char* current =
            value >= 0 && value < static_cast<int>(f.names.size()) ? f.names[value] : "?";
        bool changed = false;
        if (ImGui::BeginCombo(l, current)) {
            for (int i = 0; i < static_cast<int>(f.names.size()); ++i)
                if (ImGui::Selectable(f.names[i], i == value)) {
                    f.set(f.value, i);
                    changed = true;
                }
            ImGui::EndCombo();
        }
        return changed;
    }
    bool Widget(const char* l, const IntegerField& f) {
        long long value = f.get(f.value);
        if (!ImGui::InputScalar(l, ImGuiDataType_S64, &value))
            return false;
        // The typed number is clamped before it reaches the setter: with a range of 0 to 255, 300
        // becomes 255 and -5 becomes 0.
        f.set(f.value, value < f.min ? f.min : value > f.max ? f.max : value);
        return true;
    }
    bool Widget(const char* l, const RefField& f) {
        ImGui::Text("%s -> %s", l, TargetName(f.get(f.ref)).c_str());
        return false;
    }
    bool Widget(const char* l, const AssetField& f) {
        ImGui::Text("%s: %s", l, f.handle->path.empty() ? "(none)" : f.handle->path.c_str());
        return false;
    }
    bool Widget(const char* l, const ListField& f) {
        const std::size_t n = f.size(f.list);
        bool changed = false;
        // The plain label serves as the node's ID and the count appears only in the caption, so
        // the node stays open when the list's size changes.
        if (ImGui::TreeNode(l, "%s [%zu]", l, n)) {
            ++depth_;
            for (std::size_t i = 0; i < n; ++i) {
                const std::string item = "[" + std::to_string(i) + "]";
                ImGui::PushID(static_cast<int>(i));
                // The |= calls Draw for every item; a short-circuiting || would make the items
                // after a changed one vanish for that frame.
                changed |= Draw(item.c_str(), f.at(f.list, i));
                ImGui::PopID();
            }
            --depth_;
            ImGui::TreePop();
        }
        return changed;
    }
    bool Widget(const char* l, const PropertyField& f) {
        // The getter supplies the reference that the widget edits. The setter takes no argument,
        // so it has to run after the edit, and runs only when there was one.
        const FieldRef value = f.get();
        if (!f.set) {
            ImGui::BeginDisabled();
            Draw(l, value);
            ImGui::EndDisabled();
            return false;
        }
        if (!Draw(l, value))
            return false;
        f.set();
        return true;
    }
    bool Widget(const char* l, const StructField& f) {
        bool changed = false;
        if (ImGui::TreeNode(l)) {
            // The inner visitor starts with a clear change flag, so the result covers this struct
            // alone. Its depth is above 0, so editing a member x of a struct named offset is
            // reported as "offset", not "x". A closed node does not reflect its members at all.
            WidgetVisitor inner;
            inner.depth_ = depth_ + 1;
            Fields fields(inner);
            f.reflect(f.value, fields);
            changed = inner.changedInside_;
            ImGui::TreePop();
        }
        return changed;
    }
    // Kinds this editor does not know yet are shown by name only.
    template <class T>
    bool Widget(const char* l, const T&) {
        // Overload resolution prefers the exact overloads above, so this template is chosen only
        // for kinds that have none.
        ImGui::TextDisabled("%s", l);
        return false;
    }

    int depth_ = 0;
    bool changedInside_ = false;
};

}  // namespace

// Returns nothing if no field changed; otherwise the new value has already been written when the
// name comes back.
std::optional<std::string> FieldEditor::Draw(Component& component) {
    WidgetVisitor visitor;
    Fields fields(visitor);
    component.Reflect(fields);
    return visitor.edited;
}

}  // namespace teller
