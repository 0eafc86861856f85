#pragma once
// ParticleSystem: bursts and streams of small camera-facing sprites (sparkles, confetti, puffs).
//
// Play starts a cycle: `burst` particles at once, then `rate` per second for `duration`
// seconds; with `loop` the cycle repeats until Stop. Particles leave from a sphere of
// `shapeRadius` around the object, in a cone of `spread` degrees about its up axis, at a speed
// drawn from `speed`; they fall with `gravity`, live a time drawn from `lifetime`, and change
// from `startColor`/`startSize` to `endColor`/`endSize`. With a `palette`, each particle's
// start colour is drawn from it and its end colour is that colour at `endColor`'s opacity.
// The simulation runs on game time, so a time scale of 0 freezes it; with `unscaledTime` it runs
// on real time instead (a celebration over a paused level).

#include <span>
#include <vector>

#include "platform/base/Color.h"
#include "platform/base/Math.h"
#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

namespace teller {

class Random;

struct Particle {
    Vec3 position{0};  // in the world, or local to the object without worldSpace
    Vec3 velocity{0};
    float age = 0;
    float lifetime = 1;
    Color startColor, endColor;
    Color color() const;
    float t() const { return lifetime > 0 ? age / lifetime : 1; }
};

class ParticleSystem : public Component {
public:
    TELLER_COMPONENT(ParticleSystem)

    bool playOnEnable = false;
    bool loop = false;
    float duration = 1;
    int burst = 20;
    float rate = 0;
    Vec2 lifetime{0.6f, 1.0f};  // min, max seconds
    Vec2 speed{1.5f, 3.0f};     // min, max metres per second
    float spread = 35;          // cone half-angle, degrees
    float shapeRadius = 0;
    Vec3 gravity{0, -4, 0};
    Color startColor = Color::White();
    Color endColor{1, 1, 1, 0};
    std::vector<Color> palette;
    float startSize = 0.12f;
    float endSize = 0.04f;
    int maxParticles = 500;
    static constexpr int kMaxParticles = 100000;
    bool worldSpace = true;
    bool additive = false;
    Asset<Texture> texture;  // empty: a soft disc
    bool unscaledTime = false;

    void Reflect(Fields& f) override;
    void Validate(FieldErrors& errors) const override;

    void Play();
    // Ends emission; particles in flight live out their time unless `clear`.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    void Emit(int count);
    bool isPlaying() const { return playing_; }
    // Emitting, or particles still alive.
    bool isAlive() const { return playing_ || !particles_.empty(); }
    std::span<const Particle> particles() const { return particles_; }
    float SizeAt(const Particle& p) const;

    // One step of the simulation; Update calls it with the frame's game time.
    void Simulate(float dt, Random& random);

protected:
    void OnEnable() override;
    void Update() override;

private:
    void Spawn(Random& random);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool burstPending_ = false;
    float cycleTime_ = 0;
    float emitDebt_ = 0;
    int pendingEmits_ = 0;
};

}  // namespace teller
