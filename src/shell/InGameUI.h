#pragma once
// InGameUI: the progress displays of the in-game panel, each shown when it is first set.
//
//   SetLinePBar(all, cur)        a line bar that empties as cur goes up to all, with a knob
//                                that slides from x = 250 to x = -250 along it;
//   SetStageBar(stage, isDone)   three marks: the stages before `stage`, and `stage` once done;
//   SetRadialBarArrow(all, cur)  a needle from 500 to 220 degrees as cur goes up to all;
//   SetRadialBarSimple(all, cur) a ring that fills, with a face that smiles once it is full;
//   SetRadialBarLosing(fill)     a ring that can also go down, animated over eleven steps, with
//                                a face and colour for how full it is.
// The three radial bars share a place: showing one hides the others (FalseRadialBars). A total
// of 0 reads as no progress rather than a division by zero.

#include <string>

#include "platform/base/Color.h"
#include "platform/base/Object.h"
#include "platform/render/ParticleSystem.h"
#include "platform/runtime/Task.h"
#include "platform/scene/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace teller {

class KeyValueStore;

class InGameUI : public Component {
public:
    TELLER_COMPONENT(InGameUI)
    void Reflect(Fields& f) override;
    void Construct(const KeyValueStore& store);

    void Set();
    void SetLinePBar(float all, float cur);
    void SetStageBar(int stage, bool isDone);
    void SetRadialBarArrow(float all, float cur);
    void SetRadialBarSimple(float all, float cur);
    void SetRadialBarLosing(float fill);
    void FalseRadialBars(const std::string& type);

    Ref<Text> CoinCounter;
    Ref<Text> NumLevel;
    Ref<GameObject> RegionLineBar;
    Ref<Image> Fill;
    Ref<RectTransform> ImageLineKnob;
    Ref<GameObject> RegionRadialBar;
    Ref<RectTransform> ImageRadialKnob;

private:
    Task<> FillAnimation(float fill);

    Ref<GameObject> _regionStageBar;
    Ref<GameObject> _stageComplete1, _stageComplete2, _stageComplete3;
    Ref<GameObject> _regionRadialBarArrow;
    Ref<GameObject> _regionRadialBarSimple;
    Ref<Image> _fillBarSimple, _smileySimple;
    Ref<Image> _smileySimpleDefault, _smileySimpleHappy;
    Color _colorSimpleStart, _colorSimpleDone;
    Ref<GameObject> _regionRadialBarLosing;
    Ref<Image> _fillBarLosing, _smileyLosing;
    Ref<Image> _smileyLosingLosing, _smileyLosingBead, _smileyLosingStart, _smileyLosingGood,
        _smileyLosingHappy;
    Color _colorLosingStart, _colorLosingDone, _colorLosingLost;
    Ref<ParticleSystem> _particleGood, _particleBead;
    const KeyValueStore* store_ = nullptr;
};

}  // namespace teller
