#pragma once
// ParticleSystem: a small emitter in the usual facade. Play starts (or resumes) emitting for
// `duration` seconds (again and again with `loop`); particles live `startLifetime` seconds,
// start with `startColor`, `startSize` and `startSpeed` in a cone around the object's up
// direction, fall with `gravityModifier` and fade out. Drawn as quads (the sprite's texture or
// plain colour), in world space. Deterministic: its own seeded generator, and time comes from
// the frame clock (or Simulate).
// Shapes: a point (the cone's apex), or a box of `shapeScale` (world units, turned with the
// object) whose points are emitted where the camera sees them: a 3D box emits inside its
// projection. Screen space (`screenSpace`): the object's position and the particles are canvas
// pixels, origin bottom-left, drawn over whatever the camera shows (effects that follow UI).

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/renderable.h"
#include "platform/render/sprite.h"

namespace Quillmoor::Platform {

enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSystemShapeType { Cone, Box };

class ParticleSystem : public Renderable {
public:
    // Settings (the "main" and "emission" modules of the usual engines, flattened).
    float duration = 1.0f;
    bool loop = true;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 1.0f;
    float startSpeed = 2.0f;
    float startSize = 0.2f;
    Color startColor = Color::White();
    float gravityModifier = 0;
    float rateOverTime = 10;  // particles per second while emitting
    int burstCount = 0;       // emitted at once at the start of each cycle
    float coneAngle = 25;     // degrees either side of up
    int maxParticles = 1000;  // the particle budget
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    Vector3 shapeScale{1, 1, 1};
    bool screenSpace = false;
    // Each particle as a texture copy (the renderer's fast copies when the sprite's pixels match the
    // particle's drawn size); off, all particles are one geometry draw, as the 2D effects are.
    bool drawAsCopies = false;
    bool fadeOut = true;
    bool useUnscaledTime = false;
    std::uint32_t randomSeed = 1;
    std::shared_ptr<Sprite> sprite;  // nullptr: plain quads

    void Play();
    void Stop(ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause();
    void Clear();
    // Advances the simulation by dt seconds (Update does this with the frame time).
    void Simulate(float dt);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isEmitting() const { return playing_ && !paused_ && !stopped_; }
    bool isStopped() const { return !playing_ && particles_.empty(); }
    // Emitting or still showing particles.
    bool IsAlive() const { return (playing_ && !stopped_) || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    // Seconds into the current cycle (0 .. duration).
    float time() const { return time_; }

    struct Particle {
        Vector2 position;  // world
        Vector2 velocity;
        float age = 0, lifetime = 1, size = 0.2f;
        Color color;
    };
    const std::vector<Particle>& particles() const { return particles_; }

    void Render(RenderContext& context) override;

protected:
    void Start() override;
    void Update() override;

private:
    float Random01();
    void Emit(int count);

    std::vector<Particle> particles_;
    bool playing_ = false, paused_ = false, stopped_ = false;
    float time_ = 0;        // within the current cycle
    float delayLeft_ = 0;
    float emitCarry_ = 0;
    bool burstDone_ = false;
    std::uint32_t rng_ = 1;
};

}  // namespace Quillmoor::Platform
