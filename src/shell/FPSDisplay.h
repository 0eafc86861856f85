#pragma once
// Utils::FPSDisplay: shows the minimum, average and maximum rate of the FPSCounter on its object,
// each as three digits ("058"), coloured by the first band of fpsColors whose MinFPS the rate
// reaches (list the bands from the highest MinFPS down). Rates of 300 and more read "299+".

#include <array>
#include <string>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Object.h"
#include "platform/scene/Component.h"
#include "platform/ui/Text.h"

namespace teller::Utils {

class FPSCounter;

struct FPSColor {
    ::teller::Color Color;
    int MinFPS = 0;
    void Reflect(Fields& f) {
        f("Color", Color);
        f("MinFPS", MinFPS);
    }
};

class FPSDisplay : public Component {
public:
    static constexpr std::string_view kTypeName = "Utils::FPSDisplay";
    std::string_view TypeName() const override { return kTypeName; }
    static constexpr int kNumbers = 300;

    FPSDisplay();
    void Reflect(Fields& f) override;

    // What a rate reads as, and the colour that bands give it (`current` when no band fits).
    const std::string& Label(int fps) const;
    static ::teller::Color ColorFor(const std::vector<FPSColor>& bands, int fps,
                                    ::teller::Color current);

protected:
    void OnCreate() override;
    // After the counter's Update of the same frame.
    void LateUpdate() override;

private:
    void Show(const Ref<Text>& text, int fps) const;

    Ref<Text> minimalText, averageText, maximalText;
    std::vector<FPSColor> fpsColors;
    std::array<std::string, kNumbers> stringNumbers;
    std::string beyondNumbers_ = "299+";
    Ref<FPSCounter> fpsCounter;
};

}  // namespace teller::Utils
