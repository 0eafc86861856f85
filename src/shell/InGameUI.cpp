/*
 * Turns progress values into fills, knob positions, faces and colours on the in-game panel.
 * Callers pass a total and a current value, or a ready fraction, and each setter shows its own
 * region before updating it. The setters finish at once, except that the losing ring hands its
 * fill to a coroutine that runs on over later frames. Scene references are tested before use, so a
 * panel may leave out parts. Set reads the store and needs Construct to have run.
 */
#include "shell/InGameUI.h"

#include <string>

#include "platform/anim/Animator.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Awaiters.h"
#include "platform/runtime/Engine.h"
#include "platform/store/KeyValueStore.h"
#include "shell/CanvasControl.h"
#include "shell/LevelLoader.h"

namespace teller {

TELLER_REGISTER_COMPONENT(InGameUI);

namespace {

// The result is not clamped: 3 of 12 gives 0.25, but 15 of 12 gives 1.25. Callers that interpolate
// clamp it themselves.
float Ratio(float all, float cur) {
    return all != 0 ? cur / all : 0;
}

void SetShown(const Ref<GameObject>& object, bool shown) {
    if (GameObject* o = object.Get())
        o->SetActive(shown);
}

// Copies a face picture from one of the images that hold them.
void SetFace(const Ref<Image>& face, const Ref<Image>& picture) {
    if (face && picture)
        face->sprite = picture->sprite;
}

void SetColor(const Ref<Image>& image, Color color) {
    if (image)
        image->color = color;
}

}  // namespace

void InGameUI::Reflect(Fields& f) {
    f("CoinCounter", CoinCounter);
    f("NumLevel", NumLevel);
    f("RegionLineBar", RegionLineBar);
    f("Fill", Fill);
    f("ImageLineKnob", ImageLineKnob);
    f("RegionRadialBar", RegionRadialBar);
    f("ImageRadialKnob", ImageRadialKnob);
    f("_regionStageBar", _regionStageBar);
    f("_stageComplete1", _stageComplete1);
    f("_stageComplete2", _stageComplete2);
    f("_stageComplete3", _stageComplete3);
    f("_regionRadialBarArrow", _regionRadialBarArrow);
    f("_regionRadialBarSimple", _regionRadialBarSimple);
    f("_fillBarSimple", _fillBarSimple);
    f("_smileySimple", _smileySimple);
    f("_smileySimpleDefault", _smileySimpleDefault);
    f("_smileySimpleHappy", _smileySimpleHappy);
    f("_colorSimpleStart", _colorSimpleStart);
    f("_colorSimpleDone", _colorSimpleDone);
    f("_regionRadialBarLosing", _regionRadialBarLosing);
    f("_fillBarLosing", _fillBarLosing);
    f("_smileyLosing", _smileyLosing);
    f("_smileyLosingLosing", _smileyLosingLosing);
    f("_smileyLosingBead", _smileyLosingBead);
    f("_smileyLosingStart", _smileyLosingStart);
    f("_smileyLosingGood", _smileyLosingGood);
    f("_smileyLosingHappy", _smileyLosingHappy);
    f("_colorLosingStart", _colorLosingStart);
    f("_colorLosingDone", _colorLosingDone);
    f("_colorLosingLost", _colorLosingLost);
    f("_particleGood", _particleGood);
    f("_particleBead", _particleBead);
}

void InGameUI::Construct(const KeyValueStore& store) {
    store_ = &store;
}

void InGameUI::Set() {
    if (Text* t = CoinCounter.Get())
        t->text = std::to_string(store_->GetInt(CanvasControl::kCoinCountKey, 0));
    if (Text* t = NumLevel.Get())
        t->text = std::to_string(store_->GetInt(LevelLoader::kNumLevelKey, 0));
}

void InGameUI::SetLinePBar(float all, float cur) {
    SetShown(RegionLineBar, true);
    // The bar shows what remains: 3 of 12 leaves 0.75, which puts the knob at x = 125.
    const float left = 1 - Ratio(all, cur);
    if (Image* fill = Fill.Get())
        fill->fillAmount = left;
    if (RectTransform* knob = ImageLineKnob.Get()) {
        // Only x is changed; y and z keep the values the scene gave them.
        Vec3 p = knob->transform().localPosition();
        p.x = math::Lerp(-250, 250, math::Clamp01(left));
        knob->transform().SetLocalPosition(p);
    }
}

void InGameUI::SetStageBar(int stage, bool isDone) {
    SetShown(_regionStageBar, true);
    // All marks are cleared first, so a later call with a lower stage leaves none behind. Stage 2
    // not yet done shows the first mark alone, and a stage outside 1 to 3 shows none.
    SetShown(_stageComplete1, false);
    SetShown(_stageComplete2, false);
    SetShown(_stageComplete3, false);
    switch (stage) {
        case 3:
            SetShown(_stageComplete1, true);
            SetShown(_stageComplete2, true);
            SetShown(_stageComplete3, isDone);
            break;
        case 2:
            SetShown(_stageComplete1, true);
            SetShown(_stageComplete2, isDone);
            break;
        case 1:
            SetShown(_stageComplete1, isDone);
            break;
        default:
            break;
    }
}

void InGameUI::SetRadialBarArrow(float all, float cur) {
    SetShown(RegionRadialBar, true);
    if (RectTransform* needle = ImageRadialKnob.Get()) {
        Vec3 angles = needle->transform().localEulerAngles();
        // The range is 280 degrees and runs downwards: a ratio of 0.25 gives 430. The start lies
        // above 360 so that the interpolation passes through the whole sweep.
        angles.z = math::Lerp(500, 220, math::Clamp01(Ratio(all, cur)));
        needle->transform().SetLocalEulerAngles(angles);
    }
}

// Hides the regions that do not belong to the named type; it does not show the named one, which is
// left to the caller. An unknown name changes nothing.
void InGameUI::FalseRadialBars(const std::string& type) {
    if (type == "simple") {
        SetShown(_regionRadialBarArrow, false);
        SetShown(_regionRadialBarLosing, false);
    } else if (type == "losing") {
        SetShown(_regionRadialBarArrow, false);
        SetShown(_regionRadialBarSimple, false);
    } else if (type == "all") {
        SetShown(_regionRadialBarArrow, false);
        SetShown(_regionRadialBarSimple, false);
        SetShown(_regionRadialBarLosing, false);
    }
}

void InGameUI::SetRadialBarSimple(float all, float cur) {
    FalseRadialBars("simple");
    // The starting look is restored on every call, so a ring that was full goes back to it when a
    // new lap begins.
    SetColor(_fillBarSimple, _colorSimpleStart);
    SetFace(_smileySimple, _smileySimpleDefault);
    if (GameObject* region = _regionRadialBarSimple.Get()) {
        if (!region->activeSelf())
            region->SetActive(true);
        if (Animator* a = region->GetComponent<Animator>())
            a->SetTrigger("anim");
    }
    const float ratio = Ratio(all, cur);
    if (Image* fill = _fillBarSimple.Get())
        fill->fillAmount = ratio;
    // The threshold lies just below 1, so a value that never quite reaches the total still counts:
    // 11.9 of 12 gives 0.992.
    if (ratio > 0.99f) {
        SetFace(_smileySimple, _smileySimpleHappy);
        SetColor(_fillBarSimple, _colorSimpleDone);
    }
}

void InGameUI::SetRadialBarLosing(float fill) {
    FalseRadialBars("losing");
    if (GameObject* region = _regionRadialBarLosing.Get(); region && !region->activeSelf())
        region->SetActive(true);
    // The task is not awaited, so the face and colour below change at once while the ring catches
    // up.
    FillAnimation(fill).Forget();
    // The tests run from low to high and later ones override earlier ones. A fill of 0.1 changes
    // only the face and keeps the lost colour, 0.5 takes the start face and colour, and 1 takes
    // the happy face with the done colour set by the 0.8 test.
    Ref<Image> face = _smileyLosingLosing;
    Color color = _colorLosingLost;
    if (fill > 0)
        face = _smileyLosingBead;
    if (fill > 0.2f) {
        face = _smileyLosingStart;
        color = _colorLosingStart;
    }
    if (fill > 0.8f) {
        face = _smileyLosingGood;
        color = _colorLosingDone;
    }
    if (fill >= 1)
        face = _smileyLosingHappy;
    SetFace(_smileyLosing, face);
    SetColor(_fillBarLosing, color);
}

Task<> InGameUI::FillAnimation(float fill) {
    // Every wait below gets this token, which ties the animation to the component's lifetime.
    const CancellationToken token = DestroyToken();
    Scheduler& scheduler = engine().scheduler();
    co_await NextFrame(scheduler, token);
    Image* bar = _fillBarLosing.Get();
    if (!bar)
        co_return;
    // Read after the wait, so the animation starts from the fill the ring has at that moment. An
    // unchanged fill plays neither effect.
    const float last = bar->fillAmount;
    if (last < fill && _particleGood)
        _particleGood->Play();
    if (last > fill && _particleBead)
        _particleBead->Play();
    // Eleven steps, from the old fill at i = 0 to exactly the new one at i = 10. Going from 0.2 to
    // 0.7, step 4 shows 0.4.
    for (int i = 0; i <= 10; ++i) {
        // The image is looked up again on each step, as it may have gone during the wait.
        if (Image* b = _fillBarLosing.Get())
            b->fillAmount = math::Lerp(last, fill, static_cast<float>(i) * 0.1f);
        co_await Delay(scheduler, 0.001f, token);
    }
}

}  // namespace teller
