#pragma once
// A real engine with input and interface systems, one canvas, and builders for elements.

#include <gtest/gtest.h>

#include <string>

#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedPointer.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiSystem.h"

namespace teller::fixture {

class UiFixture : public ::testing::Test {
protected:
    Engine engine{EngineOptions{7, true}};
    InputSystem& input = engine.EmplaceSystem<InputSystem>();
    UiSystem& ui = engine.EmplaceSystem<UiSystem>();
    Scene& scene = engine.NewScene("UiTest");
    GameObject& canvasObject = scene.CreateObject("Canvas");
    Canvas& canvas = canvasObject.AddComponent<Canvas>();
    std::vector<Subscription> counting_;  // the click counters of the buttons made here

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i)
            engine.Frame(1 / 60.0f);
    }
    void SetScreen(int width, int height) {
        engine.screen().width = width;
        engine.screen().height = height;
    }

    // An element pinned at `anchor` of its parent, `size` big, its centre at `position` from the
    // anchor point.
    RectTransform& Element(const std::string& name, GameObject* parent, Vec2 position,
                           Vec2 size = {200, 100}, Vec2 anchor = {0.5f, 0.5f}) {
        GameObject& o = scene.CreateObject(name, parent ? parent : &canvasObject);
        auto& rt = o.AddComponent<RectTransform>();
        rt.Place(anchor, size, position);
        return rt;
    }
    Image& Panel(const std::string& name, GameObject* parent, Vec2 position, Vec2 size) {
        return Element(name, parent, position, size).gameObject().AddComponent<Image>();
    }
    // A button with an image, counting its clicks.
    Button& MakeButton(const std::string& name, Vec2 position, int& clicks,
                       GameObject* parent = nullptr, Vec2 size = {200, 100}) {
        GameObject& o = Element(name, parent, position, size).gameObject();
        o.AddComponent<Image>();
        Button& b = o.AddComponent<Button>();
        counting_.push_back(b.onClick.Add([&clicks] { ++clicks; }));
        return b;
    }
    // Screen pixels of a canvas point measured from the canvas centre.
    Vec2 Centre(Vec2 offset = {0, 0}) const {
        return engine.screen().size() * 0.5f + offset * canvas.scaleFactor();
    }
};

}  // namespace teller::fixture
