/*
 * Starts a set of authored effects together and stops them together. Play first calls Stop, then
 * starts particles, tweens for punches and flashes, haptic pulses and sounds, keeping the tween
 * and voice handles that Stop and isPlaying work from. Each punch or flash has a shared Written
 * record, which its tween updates on every write. RestingValue reads that record at the next Play
 * to tell a value left by an interrupted effect from one set elsewhere, so repeated plays do not
 * drift.
 */
#include "platform/feedback/FeedbackPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/Audio.h"
#include "platform/di/ComponentRegistry.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/TweenSystem.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(FeedbackPlayer);

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFlashRise = 0.1f;  // share of a flash spent brightening

Vec3 Rgb(Color c) {
    return {c.r, c.g, c.b};
}

}  // namespace

// For example, a punch on an object of scale 1 is stopped at 1.1. The next call gets 1.1, equal to
// `last`, and returns the old base 1. Had other code set the scale to 2, the values would differ
// and 2 would become the base. This works only if whoever writes the value also stores it in
// `last`.
Vec3 FeedbackPlayer::RestingValue(Written& w, Vec3 current) {
    // A value this effect did not write is where the object rests now.
    if (!w.set || current != w.last)
        w.base = current;
    w.set = true;
    w.last = current;
    return w.base;
}

void FeedbackPlayer::Construct(Haptics& device) {
    haptics_ = &device;
}

void FeedbackScalePunch::Reflect(Fields& f) {
    f("target", target);
    f("punch", punch);
    f("duration", duration);
    f("swings", swings);
}

void FeedbackFlash::Reflect(Fields& f) {
    f("renderer", renderer);
    f("light", light);
    f("color", color);
    f("intensity", intensity);
    f("duration", duration);
}

void FeedbackSound::Reflect(Fields& f) {
    f("clip", clip);
    f("volume", volume);
}

void FeedbackPlayer::Reflect(Fields& f) {
    f("particles", particles);
    f("scalePunches", scalePunches);
    f("flashes", flashes);
    f("haptics", haptics);
    f("sounds", sounds);
}

float FeedbackPlayer::PunchAt(float t, int swings) {
    t = std::clamp(t, 0.0f, 1.0f);
    // The squared decay also lowers the first peak, so growth stays below the authored `punch`.
    // With 4 swings the first crest, near t = 0.125, gives about 0.77, and at t = 0.375 the value
    // is about -0.39, a shrink below the resting scale.
    const float decay = (1 - t) * (1 - t);
    return std::sin(kPi * static_cast<float>(std::max(swings, 1)) * t) * decay;
}

float FeedbackPlayer::FlashAt(float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    if (t < kFlashRise)
        return t / kFlashRise;
    // The fall is rescaled to run from 1 to 0 over the remaining nine tenths, so both branches
    // meet at 1. At t = 0.55 `fall` is 0.5 and the strength 0.25.
    const float fall = 1 - (t - kFlashRise) / (1 - kFlashRise);
    return fall * fall;
}

void FeedbackPlayer::Play() {
    Stop();
    for (const Ref<ParticleSystem>& p : particles)
        if (ParticleSystem* system = p.Get())
            system->Play();
    // PlayPunch and PlayFlash require the tween system, so without one they are skipped while the
    // other effects still play.
    if (engine().GetSystem<TweenSystem>()) {
        // Records are matched to effects by index and outlive a play. Tweens share ownership of
        // them, so resizing these vectors cannot leave a running tween with a dangling record.
        punchState_.resize(scalePunches.size());
        flashState_.resize(flashes.size());
        lightState_.resize(flashes.size());
        for (std::size_t i = 0; i < scalePunches.size(); ++i)
            PlayPunch(i);
        for (std::size_t i = 0; i < flashes.size(); ++i)
            PlayFlash(i);
    }
    if (haptics_)
        for (const HapticPulse pulse : haptics)
            haptics_->Play(pulse);
    if (Audio* audio = engine().GetSystem<Audio>())
        for (const FeedbackSound& s : sounds)
            voices_.push_back(audio->Play(s.clip, s.volume));
}

void FeedbackPlayer::PlayPunch(std::size_t index) {
    const FeedbackScalePunch& p = scalePunches[index];
    const Ref<GameObject> target = p.target ? p.target : Ref<GameObject>(&gameObject());
    if (!target || p.duration <= 0)
        return;
    auto& state = punchState_[index];
    if (!state)
        state = std::make_shared<Written>();
    const Vec3 base = RestingValue(*state, target->transform().localScale());
    const Vec3 punch = p.punch;
    const int swings = p.swings;
    Tween t = engine().RequireSystem<TweenSystem>().To(
        [] { return 0.0f; },
        [state, target, base, punch, swings](float progress) {
            GameObject* o = target.Get();
            if (!o)
                return;
            // Growth is relative to the base on each axis: base 2, punch 0.2 and a share of 0.5
            // give 2.2.
            const Vec3 scale = base * (Vec3(1) + punch * PunchAt(progress, swings));
            o->transform().SetLocalScale(scale);
            state->last = scale;
        },
        1, p.duration);
    // PunchAt already shapes the motion and expects evenly advancing progress; another ease would
    // distort the swings.
    t.SetEase(Ease::Linear).SetLink(*target);
    tweens_.push_back(t);
}

void FeedbackPlayer::PlayFlash(std::size_t index) {
    const FeedbackFlash& f = flashes[index];
    if (f.duration <= 0)
        return;
    auto& glowState = flashState_[index];
    if (!glowState)
        glowState = std::make_shared<Written>();
    TweenSystem& tweens = engine().RequireSystem<TweenSystem>();
    // One tween drives both: the renderer's glow and the light.
    const Ref<MeshRenderer> renderer = f.renderer;
    const Ref<DirectionalLight> light = f.light;
    const Vec3 glowBase =
        renderer ? RestingValue(*glowState, Rgb(renderer->UniqueMaterial().emission)) : Vec3(0);
    // The light has its own record because other code may change the intensity and leave the
    // emission alone, or the reverse.
    auto& lightState = lightState_[index];
    if (!lightState)
        lightState = std::make_shared<Written>();
    // The intensity is copied into all three components so that it can go through RestingValue,
    // and x reads it back.
    const float lightBase = light ? RestingValue(*lightState, Vec3(light->intensity)).x : 0;
    const Vec3 color = Rgb(f.color);
    const float intensity = f.intensity;
    Tween t = tweens.To([] { return 0.0f; },
                        [renderer, light, glowState, lightState, glowBase, lightBase, color,
                         intensity](float progress) {
                            const float k = FlashAt(progress);
                            if (MeshRenderer* r = renderer.Get()) {
                                const Vec3 e = glowBase + color * k;
                                r->UniqueMaterial().emission = {e.x, e.y, e.z, 1};
                                glowState->last = e;
                            }
                            if (DirectionalLight* l = light.Get()) {
                                l->intensity = lightBase + intensity * k;
                                lightState->last = Vec3(l->intensity);
                            }
                        },
                        1, f.duration);
    t.SetEase(Ease::Linear).SetLink(*this);
    tweens_.push_back(t);
}

void FeedbackPlayer::Stop() {
    // Killed tweens leave the object's value equal to the record's `last`, which is how the next
    // Play finds the resting value again. Finished tweens stay in the list until this point too.
    for (Tween& t : tweens_)
        t.Kill();
    tweens_.clear();
    for (const Ref<ParticleSystem>& p : particles)
        if (ParticleSystem* system = p.Get())
            system->Stop();
    if (!voices_.empty())
        if (Audio* audio = engine().GetSystem<Audio>())
            for (const VoiceId v : voices_)
                audio->Stop(v);
    voices_.clear();
}

bool FeedbackPlayer::isPlaying() const {
    if (std::any_of(tweens_.begin(), tweens_.end(), [](const Tween& t) { return t.IsPlaying(); }))
        return true;
    // This asks the listed systems themselves, so one that was started by other code also counts
    // as playing.
    for (const Ref<ParticleSystem>& p : particles)
        if (const ParticleSystem* system = p.Get(); system && system->isPlaying())
            return true;
    if (const Audio* audio = engine().GetSystem<Audio>())
        for (const VoiceId v : voices_)
            if (audio->IsPlaying(v))
                return true;
    return false;
}

void FeedbackPlayer::OnDisable() {
    Stop();
}

}  // namespace teller
