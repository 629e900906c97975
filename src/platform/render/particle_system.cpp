/*
 * Emits, moves and draws simple square particles. Update feeds the frame time to Simulate, which
 * ages the living particles before emitting new ones; Render then draws what is left. Stopping
 * ends emission only: playing_ stays true until the last particle is gone, and paused_ freezes
 * both.
 */
#include "platform/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "platform/render/camera.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

namespace Quillmoor::Platform {

// The state must not be zero, because xorshift would then return zero for good; Play turns a zero
// seed into 1.
float ParticleSystem::Random01() {
    // xorshift32: the same sequence on every compiler.
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result runs from 0 up to 16777215 / 16777216 and
    // does not reach 1.
    return (rng_ >> 8) / 16777216.0f;
}

void ParticleSystem::Start() {
    if (playOnAwake && !playing_) Play();
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void ParticleSystem::Play() {
    // Resuming keeps the clock, the carry and the random state, unlike the fresh start below.
    if (paused_) {
        paused_ = false;
        return;
    }
    // A stopped system whose particles are still fading may start again; those particles stay
    // alive.
    if (playing_ && !stopped_) return;
    playing_ = true;
    stopped_ = false;
    time_ = 0;
    delayLeft_ = startDelay;
    emitCarry_ = 0;
    burstDone_ = false;
    // Reseeding makes each fresh start repeat the same random sequence.
    rng_ = randomSeed ? randomSeed : 1;
}

void ParticleSystem::Stop(ParticleSystemStopBehavior behavior) {
    stopped_ = true;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) particles_.clear();
    // With particles left, Simulate clears the flag once the last one expires.
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Pause() {
    if (playing_) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

// Particles beyond maxParticles are dropped, not queued. A zero or negative count does nothing.
void ParticleSystem::Emit(int count) {
    const SceneObject& o = sceneObject();
    const Vector3 origin = o.position();
    // The 90 degrees make an unrotated emitter shoot upwards. coneAngle is the spread to each
    // side: with 30, a random 0.75 gives 90 + 0.5 * 30 = 105 degrees.
    const float baseAngle = 90.0f + o.eulerAngles().z;
    const bool box = shapeType == ParticleSystemShapeType::Box;
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        const float angle = (baseAngle + (Random01() * 2 - 1) * coneAngle) * Mathf::Deg2Rad;
        Particle p;
        p.position = origin.xy();
        if (box) {
            // These are three further draws per particle, so changing the shape also changes the
            // later angles. Depth counts because a tilted object can turn it into x or y.
            const float bx = Random01() - 0.5f, by = Random01() - 0.5f, bz = Random01() - 0.5f;
            const Vector3 local{bx * shapeScale.x, by * shapeScale.y, bz * shapeScale.z};
            p.position += o.TransformDirection(local).xy();
        }
        p.velocity = Vector2{std::cos(angle), std::sin(angle)} * startSpeed;
        // Keeps the lifetime above zero, since Render divides the age by it.
        p.lifetime = std::max(0.001f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::Simulate(float dt) {
    if (dt <= 0 || paused_) return;
    // Existing particles age and move.
    for (Particle& p : particles_) {
        // Ageing comes before emission, so a new particle is first drawn at age 0 in its starting
        // place.
        p.age += dt;
        p.velocity.y -= 9.81f * gravityModifier * dt;
        p.position += p.velocity * dt;
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(), [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    if (playing_ && !stopped_) {
        float left = dt;
        // The delay uses up only its share: with 0.3 left and a dt of 0.5, emission still gets
        // 0.2.
        if (delayLeft_ > 0) {
            const float used = std::min(delayLeft_, left);
            delayLeft_ -= used;
            left -= used;
        }
        while (left > 0 && !stopped_) {
            if (!burstDone_) {
                Emit(burstCount);
                burstDone_ = true;
            }
            // A long step is cut at the end of each cycle so that no burst is lost. With duration
            // 1, time 0.9 and 0.3 left, 0.1 finishes this cycle and 0.2 goes to the next.
            const float step = std::min(left, std::max(0.0f, duration - time_));
            // The fraction is carried over: at rate 10 and steps of 0.016, each adds 0.16, so the
            // first particle appears on the seventh step.
            emitCarry_ += rateOverTime * step;
            const int n = static_cast<int>(emitCarry_);
            emitCarry_ -= static_cast<float>(n);
            Emit(n);
            time_ += step;
            left -= step;
            if (time_ >= duration) {
                if (loop) {
                    time_ = 0;
                    burstDone_ = false;
                    // With no duration the step is 0 and left would never shrink, so a looping
                    // system gives one burst per call and leaves the loop.
                    if (duration <= 0) break;
                } else {
                    stopped_ = true;
                }
            }
        }
    }
    if (stopped_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Render(RenderContext& ctx) {
    if (particles_.empty()) return;
    const Texture* tex = sprite ? sprite->texture().get() : nullptr;
    const Rect src = sprite ? sprite->rect() : Rect{0, 0, 1, 1};
    const float tw = tex ? static_cast<float>(tex->width()) : 1.0f;
    const float th = tex ? static_cast<float>(tex->height()) : 1.0f;
    const float canvasHeight = static_cast<float>(ctx.renderer.OutputSize().y);
    // Copies need a texture; without one, the particles are drawn as plain coloured geometry
    // below.
    if (drawAsCopies && tex) {
        for (const Particle& p : particles_) {
            Color c = p.color;
            if (fadeOut) c.a *= 1.0f - p.age / p.lifetime;
            const float h = p.size / 2;
            // Screen-space positions count y upwards, the canvas downwards: on a canvas 600 high,
            // y 100 with h 5 puts the top edge at 495.
            const Vector2 tl = screenSpace ? Vector2{p.position.x - h, canvasHeight - (p.position.y + h)}
                                           : ctx.WorldToCanvas(Vector3(p.position.x - h, p.position.y + h, 0));
            const Vector2 br = screenSpace ? Vector2{p.position.x + h, canvasHeight - (p.position.y - h)}
                                           : ctx.WorldToCanvas(Vector3(p.position.x + h, p.position.y - h, 0));
            // Whole pixels, so a sprite made at the particle's size is copied 1:1.
            ctx.renderer.DrawTexture(*tex, &src, Rect{tl.x, tl.y, std::round(br.x - tl.x), std::round(br.y - tl.y)}, c);
        }
        return;
    }
    // All particles share one texture, so they go out in a single draw call.
    std::vector<Vertex> verts;
    std::vector<int> idx;
    verts.reserve(particles_.size() * 4);
    idx.reserve(particles_.size() * 6);
    for (const Particle& p : particles_) {
        Color c = p.color;
        if (fadeOut) c.a *= 1.0f - p.age / p.lifetime;
        const float h = p.size / 2;
        const Vector2 corners[4] = {{p.position.x - h, p.position.y + h},
                                    {p.position.x + h, p.position.y + h},
                                    {p.position.x + h, p.position.y - h},
                                    {p.position.x - h, p.position.y - h}};
        const Vector2 uv[4] = {{src.x / tw, src.y / th}, {src.xMax() / tw, src.y / th},
                               {src.xMax() / tw, src.yMax() / th}, {src.x / tw, src.yMax() / th}};
        const int base = static_cast<int>(verts.size());
        for (int k = 0; k < 4; ++k) {
            const Vector2 canvas = screenSpace ? Vector2{corners[k].x, canvasHeight - corners[k].y}
                                               : ctx.WorldToCanvas(Vector3(corners[k]));
            verts.push_back(Vertex{canvas, c, uv[k]});
        }
        // Two triangles share the diagonal from corner 0 to corner 2; the second particle, with
        // base 4, uses 4, 5, 6 and 4, 6, 7.
        for (int k : {0, 1, 2, 0, 2, 3}) idx.push_back(base + k);
    }
    ctx.renderer.DrawGeometry(tex, verts, idx);
}

}  // namespace Quillmoor::Platform
