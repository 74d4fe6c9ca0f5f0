#pragma once
// What the locomotion controller reads of a creature: its skeleton (per joint: rest pose, box,
// capability flags, the joint its leg hangs from, the offset to its parent and the three leg
// length values; skeleton-wide: reference speed, body lengths and box, the spine list and its
// switches) and the body it drives (scale and motion flags, one target record per joint, the
// spine ground pass). Coordinates: x lateral, y forward, z up.
//
// Joint targets come in two layers, as the body solver reads them: the animation sums (the
// accumulators' hit sums) and the per-frame sums (their position and rotation sums), which
// AddTarget feeds. A joint's procedural target weight is what the gaits may still give it
// after its animations; its target threshold is the weight its animations already hold.

#include "animation/runtime/rigs/JointAccumulators.h"

#include <cstdint>
#include <functional>
#include <vector>

class cCreatureRig;

namespace ProceduralAnim {

struct LocomotionJoint
{
    int32_t parent = -1;
    uint32_t flags = 0;       // capability flag word (foot 4, spin 8, psft 16, weel 256, rt00 512)
    uint32_t activeFlags = 0; // the flags of capabilities whose flag byte is not 0
    int32_t attachJoint = 0;  // nearest ancestor-or-self with "spin", else the root
    float restPosition[3] = {0, 0, 0};
    float restOrientation[4] = {0, 0, 0, 1};
    float halfExtents[3] = {0.5f, 0.5f, 0.5f};
    float parentOffset[3] = {0, 0, 0}; // the joint's offset from its parent, parent frame
    // The leg's length, then the two lengths the foot reach uses (the straight length and
    // the drop below the joint the leg hangs from).
    float legLengths[3] = {0, 0, 0};
};

struct LocomotionSpineEntry
{
    int32_t joint = 0;
    uint8_t runFlag = 0;
};

struct LocomotionSkeleton
{
    std::vector<LocomotionJoint> joints;
    int32_t footJointCount = 0;
    std::vector<LocomotionSpineEntry> spine;
    bool splitRuns = false;
    bool rawHeights = false;
    bool noLocomotion = false;
    float referenceSpeed = 1.0f;
    float bodyLengths[2] = {0, 0};
    float bodyBoxMin[3] = {0, 0, 0};
    float bodySize[3] = {0, 0, 0}; // y the body length, z the body height

    // Fills every joint's attach joint from the parents and the "spin" flags (the root when
    // none is found within 255 steps up) and counts the foot joints.
    void ComputeAttachJoints();
};

// The skeleton of a rig, read from its blocks: rest pose and boxes, capability flags, parent
// offsets (the joint point in the parent's frame), leg lengths (path length, straight length,
// drop height), the spine list with its side bytes as run flags (runs split when any is set),
// the rig's static mark and its bounds.
LocomotionSkeleton ReadLocomotionSkeleton(const cCreatureRig& rig);

struct LocomotionJointState
{
    JointAccumulators sums;
    float targetThreshold = 0;
    float proceduralWeight = 0;
};

struct LocomotionBody
{
    const LocomotionSkeleton* skeleton = nullptr;
    float scale = 1.0f;
    bool moveRequest = false;  // the game asks the creature to move
    bool rootDriven = false;   // the creature follows its animation's root speed
    float timeScale = 1.0f;    // locomotion time scale
    bool proceduralMotion = true;
    bool plantingSurface = false; // a foot-planting surface exists (the spine ground pass runs)
    std::vector<LocomotionJointState> joints;
    JointTouchBits touch;
    // The spine ground pass of a spine entry (may be empty).
    std::function<void(int32_t spineEntry)> spineGroundPass;

    // One joint state per skeleton joint, all clear.
    void ResetJoints();
    // Nothing when weight <= 0; else weight x position and the sign-aligned weight x rotation
    // join the joint's per-frame sums (bit 2 joint + 1 of the touch bits is set).
    void AddTarget(int32_t joint, float weight, const float position[3], const float rotation[4]);
    const LocomotionJoint& Joint(int32_t joint) const { return skeleton->joints[size_t(joint)]; }
    int32_t JointCount() const { return skeleton ? int32_t(skeleton->joints.size()) : 0; }
};

} // namespace ProceduralAnim
