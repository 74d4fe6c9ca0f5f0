#pragma once
// The game's own effect component types and its two particle motion callbacks, plugged into
// the effects system at framework start-up: BoxWrapMotion wraps particles that leave their
// box back into it; ViewConeMotion moves or respawns particles that leave a cone around the
// direction from the origin of the world transform's space to the effect's centre. The
// respawn probability and the cone radius come from a tuning property list, read again
// whenever it changes. Main thread only.

#include <cstdint>

struct EffectParticle;
struct EffectDescription;
struct EffectInstance;

struct EffectTuning
{
    static constexpr uint32_t kListInstance = 0xC6DB66F9;
    static constexpr uint32_t kListGroup = 0xEA5118B1;
    static constexpr uint32_t kRespawnProperty = 0xC5E2EA1B;
    static constexpr uint32_t kConeRadiusProperty = 0x352F7423;

    float mRespawnProbability = 0.1f;
    float mConeRadius = 10.0f;
    uint32_t mSurfaceMask = 14; // bits 1, 2 and 3
    uint32_t mChangeCount = 0;  // of the tuning list when last read
};

// The program-wide tuning.
EffectTuning& GetEffectTuning();

// A registration routine of one of the game's effect component types.
using EffectComponentRegistration = void (*)();
// The routines InstallGameEffectHooks runs, in order (the game object graphics set them);
// the array must outlive the hooks. Null or 0 clears them.
void SetGameEffectComponentRegistrations(const EffectComponentRegistration* routines, uint32_t count);

// Runs the registrations, sets motion callback 0 to BoxWrapMotion and 1 to ViewConeMotion,
// takes the tuning list (releasing one still held) and reads it when it exists.
void InstallGameEffectHooks();
// The two particle motion callbacks on the current effects manager; false without one. The
// framework calls it again once its manager has started.
bool InstallParticleMotionCallbacks();
// Clears both motion callbacks and releases the tuning list.
void RemoveGameEffectHooks();
// Each frame: reads the tuning again when the list's change count moved.
void RefreshEffectTuning();
// Takes each float property the list holds; other types leave the value.
void ReadEffectTuning();

bool BoxWrapMotion(EffectParticle& particle, float elapsed, const EffectDescription& description,
                   const EffectInstance& instance);
bool ViewConeMotion(EffectParticle& particle, float elapsed, const EffectDescription& description,
                    const EffectInstance& instance);
