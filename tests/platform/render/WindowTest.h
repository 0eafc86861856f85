#pragma once
// WindowTest: a window on a real (or virtual) display, an engine drawing into it, a scene with a
// camera to fill, and the captured frame read back. Skips when no display can be had.
// BlueWindowTest: the same with a pure blue background, so that a pixel left to it is told from
// one anything was drawn on.

#include <gtest/gtest.h>

#include <memory>

#include "platform/device/SdlDevice.h"
#include "platform/scene/Scene.h"
#include "platform/world/Camera.h"

#include "VirtualDisplay.h"

namespace teller::fixture {

// A phone-shaped window that draws every frame as soon as it can.
inline DeviceOptions TestWindowOptions() {
    DeviceOptions options;
    options.width = 540;
    options.height = 960;
    options.vsync = false;
    options.limitFrameRate = false;
    return options;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display_.available())
            GTEST_SKIP() << display_.reason();
        DeviceOptions options = TestWindowOptions();
        options.fixedDelta = 1.0f / 60;
        device_ = std::make_unique<SdlDevice>(options);
        engine_ = std::make_unique<Engine>();
        renderer_ = &device_->Attach(*engine_);
        scene_ = &engine_->NewScene("Test");
        camera_ = &scene_->CreateObject("Camera").AddComponent<Camera>();
    }
    void TearDown() override {
        engine_.reset();
        device_.reset();
    }
    PixelImage Frame() {
        PixelImage image;
        renderer_->RequestCapture([&](const PixelImage& frame) { image = frame; });
        device_->RunFrames(*engine_, 1);
        return image;
    }
    // The pixel where a world point shows, or a colour out of range when it is off screen.
    static Color PixelAt(const PixelImage& image, const Camera& camera, Vec3 world) {
        const Vec3 p = camera.WorldToScreenPoint(world, {image.width, image.height});
        const int x = static_cast<int>(p.x), y = image.height - 1 - static_cast<int>(p.y);
        if (p.z <= 0 || x < 0 || y < 0 || x >= image.width || y >= image.height)
            return {-1, -1, -1, -1};
        return image.At(x, y);
    }

    VirtualDisplay display_;
    std::unique_ptr<SdlDevice> device_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;
    Scene* scene_ = nullptr;
    Camera* camera_ = nullptr;
};

class BlueWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        camera_->background = {0, 0, 1, 1};
    }
    // Nothing drawn over it, not even blended.
    static bool IsBackground(Color c) { return c.b > 0.99f && c.r < 0.01f && c.g < 0.01f; }
};

}  // namespace teller::fixture
