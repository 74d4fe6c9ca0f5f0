#pragma once
// Where an animation event acts: PlaceEventTarget turns one resolved target (a creature
// instance and a joint, or no instance) and the placement options of its target word into a
// world position, a motion vector, an orientation and a scale. Running effects are placed
// again every frame with the values their event instances stored, so they follow the creature.
//
// Target word: bits 0-3 the target type; placement options (mask: values): scale 0x8180
// (0x80 the target's scale, 0x100 parameter 1, 0x180 the own instance's scale, 0x8000 the
// part's or creature's size); offset 0x22000 (0x2000 part origin or body-box centre, 0x20000
// a random point of the part or box, 0x22000 the effects origin); ground 0x11000 (0x1000 and
// 0x10000 snap with query mode 0 or 1, 0x11000 onto the body box's top); orientation 0xe00
// (0x200 along the motion, 0x400 the target's, 0x600 along the up direction, 0x800 along the
// ground normal, 0xa00 identity); mirror 0x70000000 (a half turn about local x, y or z for
// joints on the positive-x side).

#include <cstdint>
#include <functional>
#include <span>

namespace ProceduralAnim::Events {

// A joint as placement reads it: its state (position, motion and orientation in the
// instance's frame) and its description (its part's centre, half-extents, origin and the
// effects origin, both in the joint's frame).
struct PlacementJoint
{
    float position[3] = {0, 0, 0};
    float motion[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float restPosition[3] = {0, 0, 0};
    float halfExtents[3] = {0.5f, 0.5f, 0.5f};
    float partOrigin[3] = {0, 0, 0};
    float effectsOrigin[3] = {0, 0, 0};
};

struct PlacementInstance
{
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float scale = 1;
    float motion[3] = {0, 0, 0};
    int32_t linkMode = 0; // 0 local, 1 world, 2 linked to another instance
    float linkPoint[3] = {0, 0, 0};
    float linkOrientation[4] = {0, 0, 0, 1};
    // The ground query (height at a point, its normal, the query mode); empty without one.
    std::function<float(const float point[3], float normal[3], int32_t mode)> ground;
    bool spherical = false;
    std::span<const PlacementJoint> joints;
    float bodyBoxMin[3] = {0, 0, 0};
    float bodySize[3] = {0, 0, 0};
    float creatureSize = 1;
};

struct PlacementOutputs
{
    float* position = nullptr;
    float* motion = nullptr;
    float* orientation = nullptr;
    float* scale = nullptr;
    float* randomPoint = nullptr; // in and out
};

// False when the target cannot be placed (the outputs may then be partly written). parameter1
// is the event's parameter 1 read on the target joint (null for none).
bool PlaceEventTarget(bool randomise, uint32_t flags, uint32_t targetWord, const float* parameter1,
                      const PlacementInstance* ownInstance, const PlacementInstance* targetInstance, int32_t joint,
                      const PlacementOutputs& out, const float knownPosition[3], const float knownMotion[3]);

} // namespace ProceduralAnim::Events
