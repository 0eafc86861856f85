/*
 * Hooks a developer window into the running engine: the device passes it events and the renderer
 * calls Draw as its overlay. Draw makes the ImGui layer on first use, then builds the whole window
 * anew each frame from live engine and scene state. Widgets act on that state at once, and changed
 * fields are also noted in edits_ until the write button hands them to the scene file. Pause and
 * step work through the engine's time scale, with OnInput ending a step.
 */
#include "platform/inspect/InspectorSystem.h"

#include <SDL.h>
#include <imgui.h>

#include <algorithm>

#include "platform/device/SdlDevice.h"
#include "platform/inspect/ImGuiLayer.h"
#include "platform/render/Renderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/world/SceneManager.h"

namespace teller {

InspectorSystem::InspectorSystem(Engine& engine, SdlDevice& device, Renderer& renderer,
                                 SceneManager& scenes, bool visible)
    : engine_(engine), device_(device), renderer_(renderer), scenes_(scenes) {
    // Both callbacks capture this, so the object must stay at its address until the destructor
    // removes them.
    device_.SetEventHook([this](const SDL_Event& e) { return HandleEvent(e); });
    renderer_.SetOverlay([this](Engine& e) { Draw(e); });
    SetVisible(visible);
}

InspectorSystem::~InspectorSystem() {
    // Clears the callbacks before the members go. layer_ is destroyed after this body and deletes
    // GL objects, so the device's GL context must still exist then.
    device_.SetEventHook({});
    renderer_.SetOverlay({});
    engine_.SetProfiling(false);
}

void InspectorSystem::SetVisible(bool visible) {
    visible_ = visible;
    // Costs are shown only in the window, so profiling follows its visibility.
    engine_.SetProfiling(visible);
}

bool InspectorSystem::HandleEvent(const SDL_Event& e) {
    // Checked before ImGui sees the event, so F1 closes the window even while a text box has the
    // keyboard. Ignoring repeats makes a held key toggle once.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
        SetVisible(!visible_);
        return true;
    }
    // layer_ is still null between being made visible and the first Draw.
    return visible_ && layer_ && layer_->HandleEvent(e);
}

void InspectorSystem::OnInput(Engine& engine) {
    // A step runs one frame at the time scale from before the pause, then freezes again.
    if (stepping_) {
        // The step button restored the scale while an earlier frame was drawn; clearing the flag
        // makes this happen once per press.
        engine.time().SetTimeScale(0);
        stepping_ = false;
    }
}

void InspectorSystem::OnSceneUnloading(Engine&, Scene&) {
    selected_ = {};
}

void InspectorSystem::Draw(Engine& engine) {
    if (!visible_)
        return;
    // Made only when first shown, so a run that never opens the inspector has no ImGui context.
    // Text is 30 pixels at a window height of 1920; a height of 720 would give 11.25 and is raised
    // to 14. The size is fixed from then on.
    if (!layer_) {
        int w = 0, h = 0;
        SDL_GetWindowSize(device_.window(), &w, &h);
        layer_ = std::make_unique<ImGuiLayer>(device_.window(), device_.glContext(),
                                              std::max(14.0f, static_cast<float>(h) / 1920 * 30));
    }
    layer_->BeginFrame();
    if (debugDraw_) {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        // The background list lies under all ImGui windows, so the shapes cover the game but not
        // the inspector. It needs a started frame, hence the place after BeginFrame.
        DrawDebugOverlay(engine, *ImGui::GetBackgroundDrawList(), drawing_, size.x, size.y);
    }
    DrawWindow(engine);
    layer_->EndFrameAndDraw();
}

void InspectorSystem::DrawWindow(Engine& engine) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    // Position and size are only starting values, which the user may change. The layer keeps no
    // settings file, so they apply again on the next run.
    ImGui::SetNextWindowPos({0, 0}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize({display.x * 0.62f, display.y * 0.55f}, ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.88f);
    if (!ImGui::Begin("Inspector (F1)")) {
        // ImGui requires End even when Begin returns false, as it does for a collapsed window.
        ImGui::End();
        return;
    }
    DrawTimeControls(engine);
    if (ImGui::CollapsingHeader("Frame cost"))
        DrawCosts(engine);
    if (ImGui::CollapsingHeader("Debug drawing")) {
        ImGui::Checkbox("Draw over the scene", &debugDraw_);
        ImGui::Checkbox("Colliders and triggers", &drawing_.colliders);
        ImGui::SameLine();
        ImGui::Checkbox("Contacts", &drawing_.contacts);
        ImGui::Checkbox("Navigation mesh and ways", &drawing_.navigation);
        ImGui::Checkbox("Cameras", &drawing_.cameras);
        ImGui::SameLine();
        ImGui::Checkbox("Anchors", &drawing_.anchors);
    }
    if (Scene* scene = engine.activeScene();
        scene && ImGui::CollapsingHeader("Scene", ImGuiTreeNodeFlags_DefaultOpen)) {
        ImGui::Text("%s", scene->name().c_str());
        ImGui::BeginChild("tree", {0, ImGui::GetContentRegionAvail().y * 0.45f}, true);
        for (const auto& root : scene->roots())
            DrawTree(*root);
        ImGui::EndChild();
        DrawSelection();
        // WriteBack empties edits_, so the button goes away until another field changes, while
        // report_ stays on screen until the next write.
        if (edits_.pending() > 0 &&
            ImGui::Button(("Write " + std::to_string(edits_.pending()) + " edit(s) to " +
                           AssetRoot::ScenePath(scene->name()))
                              .c_str()))
            report_ = edits_.WriteBack(scenes_.assetRoot(), *scene);
        if (!report_.empty())
            ImGui::TextWrapped("%s", report_.c_str());
    }
    ImGui::End();
}

void InspectorSystem::DrawTimeControls(Engine& engine) {
    Time& time = engine.time();
    float scale = time.timeScale();
    if (ImGui::SliderFloat("time scale", &scale, 0, 4))
        time.SetTimeScale(scale);
    if (ImGui::Checkbox("pause", &paused_)) {
        if (paused_) {
            // Remembers the scale to return to: 0.5 comes back as 0.5, but a scale already at 0 is
            // stored as 1, so that ending the pause sets time moving.
            scaleBeforePause_ = time.timeScale() > 0 ? time.timeScale() : 1;
            time.SetTimeScale(0);
        } else {
            time.SetTimeScale(scaleBeforePause_);
        }
    }
    ImGui::SameLine();
    // The button comes first in the condition so that it is drawn in either state; a press counts
    // only while paused.
    if (ImGui::Button("step") && paused_) {
        time.SetTimeScale(scaleBeforePause_);
        stepping_ = true;
    }
    ImGui::SameLine();
    ImGui::Text("frame %lld, %.1f ms", static_cast<long long>(time.frameCount()),
                time.unscaledDeltaTime() * 1000);
}

void InspectorSystem::DrawCosts(Engine& engine) {
    // Unlike Begin, a BeginTable that returns false must not be matched by EndTable.
    if (!ImGui::BeginTable("costs", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_Borders))
        return;
    double total = 0;
    for (const FrameCost& cost : engine.lastFrameCosts()) {
        total += cost.milliseconds;
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(cost.name.c_str());
        ImGui::TableNextColumn();
        ImGui::Text("%.3f ms", cost.milliseconds);
    }
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted("all");
    ImGui::TableNextColumn();
    ImGui::Text("%.3f ms", total);
    ImGui::EndTable();
}

void InspectorSystem::DrawTree(GameObject& object) {
    // Every row uses the same labels, so the object's address is what keeps their ImGui ids apart,
    // even for siblings with equal names.
    ImGui::PushID(&object);
    bool active = object.activeSelf();
    if (ImGui::Checkbox("##active", &active))
        object.SetActive(active);
    ImGui::SameLine();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (object.children().empty())
        flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &object)
        flags |= ImGuiTreeNodeFlags_Selected;
    // Grey follows the whole chain of parents, the checkbox only the object's own flag: a ticked
    // child of an unticked parent is grey. The flag must not change before the matching pop, or
    // the style stack loses its balance.
    if (!object.activeInHierarchy())
        ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    const bool open = ImGui::TreeNodeEx("node", flags, "%s", object.name().c_str());
    if (!object.activeInHierarchy())
        ImGui::PopStyleColor();
    // A click on the arrow only folds or unfolds the row; a click elsewhere on it selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen())
        selected_ = Ref<GameObject>(&object);
    // A leaf also reports itself open, so it too reaches TreePop.
    if (open) {
        for (const auto& child : object.children())
            DrawTree(*child);
        ImGui::TreePop();
    }
    ImGui::PopID();
}

void InspectorSystem::DrawSelection() {
    GameObject* object = selected_.Get();
    if (!object) {
        ImGui::TextDisabled("Select an object in the tree.");
        return;
    }
    ImGui::Text("%s", object->Path().c_str());
    // Leaves 80 units below the list for the write button and the report.
    ImGui::BeginChild("components", {0, ImGui::GetContentRegionAvail().y - 80}, true);
    for (const auto& c : object->components()) {
        // Components of one type share a header label; the address keeps their widgets separate.
        ImGui::PushID(c.get());
        const std::string type(c->TypeName());
        if (ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c->enabled();
            if (ImGui::Checkbox("enabled", &enabled))
                c->SetEnabled(enabled);
            // Dragging a value reports the field frame after frame, but Record keeps one entry per
            // component and field. It stores no value: WriteBack reads the one current at that
            // time.
            if (const auto field = editor_.Draw(*c))
                edits_.Record(*c, *field);
        }
        ImGui::PopID();
    }
    ImGui::EndChild();
}

}  // namespace teller
