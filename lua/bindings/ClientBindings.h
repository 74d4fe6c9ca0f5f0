#pragma once
// The client's "nClient" entries: the local player's creature and index, the stack count of a
// modifier in an object's agent summary, the weapon damage of the creature shown or played,
// and the ground reticles of targeted abilities, which replace the simulator's placeholders.
//
// "GetWeaponDamage" ([name]) gives {minimum, maximum}: in the creature editor of the creature
// it shows, elsewhere of the local player's creature; without their attributes of the catalog's
// creature of that name, else {0, 0}.
//
// The reticles wait (yield) and draw every tick through the calling thread's debug renderer
// (SetReticleDrawer) until the wait ends; they end at once without a drawer, a local player or
// its creature. The point-blank circle is drawn around the creature and never ends by itself.
// The circle follows the mouse ray onto the level (a hit within 30 units of the creature; drawn
// only where the ground is no steeper than the largest slope), the cone the ray's meeting with
// the plane through the creature across its up direction; the client's admission check of the
// ability at that point (the player's rank, flag 1) colours them blue when usable and red when
// out of range, and any other answer ends the wait.

#include "lua/LuaBindings.h"

#include <cstdint>

// The debug renderer the reticles draw through: a colour, then circles and cones.
class IReticleDrawer
{
public:
    virtual void SetColour(float red, float green, float blue, float alpha) = 0;
    // A circle of the radius around the centre in the plane whose normal is given.
    virtual void DrawCircle(const float centre[3], float radius, const float normal[3]) = 0;
    // A cone from the apex along the unit axis, with the up direction and its two sizes.
    virtual void DrawCone(const float apex[3], const float axis[3], const float up[3], float length, float width) = 0;

protected:
    ~IReticleDrawer() = default;
};

// The largest slope (degrees from the up axis) a circle reticle is drawn on.
inline constexpr float kReticleMaxSlopeDegrees = 45.0f;
// How far from the player's creature the circle reticle may be placed.
inline constexpr float kReticleMaxDistance = 30.0f;

// The debug renderer of the calling thread (null: none).
void SetReticleDrawer(IReticleDrawer* drawer);

const cLuaNamespaceEntry* ClientEntries(uint32_t* count);
