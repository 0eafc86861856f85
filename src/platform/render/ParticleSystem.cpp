/*
 * Simulates particles on the CPU. Update hands the frame's time step and the engine's random
 * source to Simulate, which ages and moves the living, removes the expired, then spawns. Play,
 * Stop and Emit mainly set flags and counters that the next Simulate acts on; only Stop with
 * `clear` changes the particles at once.
 */
#include "platform/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include "platform/di/ComponentRegistry.h"
#include "platform/reflect/FieldErrors.h"
#include "platform/runtime/Engine.h"
#include "platform/scene/GameObject.h"

namespace teller {

TELLER_REGISTER_COMPONENT(ParticleSystem);

namespace {

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

}  // namespace

Color Particle::color() const {
    return Mix(startColor, endColor, std::clamp(t(), 0.0f, 1.0f));
}

void ParticleSystem::Validate(FieldErrors& errors) const {
    errors.RequireWithin("burst", burst, 0, kMaxParticles);
    errors.RequireWithin("maxParticles", maxParticles, 0, kMaxParticles);
    errors.RequireAtLeast("rate", rate, 0);
    // A looping cycle of no length would restart every frame.
    if (loop)
        errors.RequireAbove("duration", duration, 0);
    else
        errors.RequireAtLeast("duration", duration, 0);
    // Written as a negated condition so that NaN fails too.
    if (!(lifetime.x > 0 && lifetime.y >= lifetime.x))
        errors.Add("lifetime", fmt::format("must be [min, max] with 0 < min <= max, found [{}, {}]",
                                           lifetime.x, lifetime.y));
    errors.RequireAtLeast("startSize", startSize, 0);
    errors.RequireAtLeast("endSize", endSize, 0);
    errors.RequireUnitColor("startColor", startColor);
    errors.RequireUnitColor("endColor", endColor);
}

void ParticleSystem::Reflect(Fields& f) {
    f("playOnEnable", playOnEnable);
    f("loop", loop);
    f("duration", duration);
    f("burst", burst);
    f("rate", rate);
    f("lifetime", lifetime);
    f("speed", speed);
    f("spread", spread);
    f("shapeRadius", shapeRadius);
    f("gravity", gravity);
    f("startColor", startColor);
    f("endColor", endColor);
    f("palette", palette);
    f("startSize", startSize);
    f("endSize", endSize);
    f("maxParticles", maxParticles);
    f("worldSpace", worldSpace);
    f("additive", additive);
    f("texture", texture);
    f("unscaledTime", unscaledTime);
}

// Calling it while playing restarts the cycle and queues another burst; living particles stay.
void ParticleSystem::Play() {
    playing_ = true;
    burstPending_ = true;
    cycleTime_ = 0;
    emitDebt_ = 0;
}

void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    burstPending_ = false;
    if (clear)
        particles_.clear();
}

// Negative counts add nothing. Requests are served even while the system is not playing.
void ParticleSystem::Emit(int count) {
    pendingEmits_ += std::max(count, 0);
}

float ParticleSystem::SizeAt(const Particle& p) const {
    return startSize + (endSize - startSize) * std::clamp(p.t(), 0.0f, 1.0f);
}

void ParticleSystem::OnEnable() {
    if (playOnEnable)
        Play();
}

void ParticleSystem::Update() {
    const Time& time = engine().time();
    Simulate(unscaledTime ? time.unscaledDeltaTime() : time.deltaTime(), engine().random());
}

void ParticleSystem::Spawn(Random& random) {
    if (static_cast<int>(particles_.size()) >= maxParticles)
        return;
    Particle p;
    // A direction in the cone about local up, evenly over the cap's area.
    const float cosMax = std::cos(glm::radians(std::clamp(spread, 0.0f, 180.0f)));
    // Equal steps in the cosine cover equal areas of a sphere. `spread` is the half angle: at 90,
    // cosMax is 0 and a random 0.5 gives cosTheta 0.5, a tilt of 60 degrees.
    const float cosTheta = 1 - random.Value() * (1 - cosMax);
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = random.Value() * 2 * 3.14159265f;
    Vec3 dir(sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi));
    Vec3 offset(0);
    if (shapeRadius > 0) {
        Vec3 v;
        // Draws points in a cube until one lies in the unit ball, which spreads them evenly
        // through it. The number of random values used therefore varies.
        do {
            v = Vec3(random.Value(), random.Value(), random.Value()) * 2.0f - 1.0f;
        } while (glm::dot(v, v) > 1);
        offset = v * shapeRadius;
    }
    const float s = random.Range(std::min(speed.x, speed.y), std::max(speed.x, speed.y));
    p.lifetime = random.Range(std::min(lifetime.x, lifetime.y), std::max(lifetime.x, lifetime.y));
    if (worldSpace) {
        // World particles take the object's placement once, at birth, and then no longer follow
        // it. Velocity is rotated but not scaled.
        const Transform& t = transform();
        p.position = t.TransformPoint(offset);
        p.velocity = t.rotation() * dir * s;
    } else {
        p.position = offset;
        p.velocity = dir * s;
    }
    if (!palette.empty()) {
        p.startColor =
            palette[static_cast<std::size_t>(random.Range(0, static_cast<int>(palette.size())))];
        // A palette colour lasts the whole life; only its alpha moves towards endColor's.
        p.endColor = p.startColor;
        p.endColor.a = endColor.a;
    } else {
        p.startColor = startColor;
        p.endColor = endColor;
    }
    particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt, Random& random) {
    for (Particle& p : particles_) {
        p.age += dt;
        // Gravity acts in the space the particles are stored in, so without worldSpace it follows
        // the object's axes.
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Done before spawning so that expired particles free room under maxParticles.
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });

    // A request counts as served even when Spawn finds the system full, so the excess is dropped.
    for (; pendingEmits_ > 0; --pendingEmits_)
        Spawn(random);
    if (!playing_)
        return;
    if (burstPending_) {
        for (int i = 0; i < burst; ++i)
            Spawn(random);
        burstPending_ = false;
    }
    // A step emits only for what is left of the cycle: at 0.75 of duration 1, a dt of 0.5 counts
    // as 0.25.
    const float left = std::max(0.0f, duration - cycleTime_);
    emitDebt_ += rate * std::min(dt, left);
    // Fractions carry over: rate 8 with dt 0.0625 adds 0.5 per call, one particle every second
    // call.
    for (; emitDebt_ >= 1; emitDebt_ -= 1)
        Spawn(random);
    cycleTime_ += dt;
    if (cycleTime_ >= duration) {
        if (loop) {
            // Keeps the overshoot: 2.25 in a cycle of 2 goes on at 0.25. The lower bound avoids
            // fmod by zero, which gives NaN.
            cycleTime_ = std::fmod(cycleTime_, std::max(duration, 1e-3f));
            burstPending_ = burst > 0;
        } else {
            playing_ = false;
        }
    }
}

}  // namespace teller
