#pragma once
// One joint record of a creature body: the rig block it stands for, its links, its pose, the
// weights the animations and gaits give it, its weighted accumulators and the ground and plant
// results of the foot steps, and the fields the body solver and the jiggle of soft parts keep.

#include "animation/procedural/BodySolverRecords.h"
#include "animation/runtime/rigs/JointAccumulators.h"

#include <cstdint>

struct RigBlock;
class cCreatureInstance;

struct CreatureJoint
{
    const RigBlock* block = nullptr;
    cCreatureInstance* instance = nullptr;
    CreatureJoint* parent = nullptr;
    CreatureJoint* firstChild = nullptr;
    float rotation[4] = {0, 0, 0, 1};
    float position[3] = {0, 0, 0};
    float restPosition[3] = {0, 0, 0};
    float identityRotation[4] = {0, 0, 0, 1};
    float zero[3] = {0, 0, 0};
    uint8_t valid = 1;

    float velocity[3] = {0, 0, 0};
    float smoothedPosition[3] = {0, 0, 0};
    float keyframeWeight = 0;
    float gaitWeight = 0;
    float springWeight = 0;
    JointAccumulators sums;
    uint8_t moved = 0;
    float newPosition[3] = {0, 0, 0};
    float newRotation[4] = {0, 0, 0, 1};
    float groundWeight = 0;
    uint8_t plantValid = 0;
    float plantPosition[3] = {0, 0, 0};
    float plantNormal[3] = {0, 0, 1};
    // The points other bodies' channels aimed at this block in this frame (in this body's frame),
    // how many, the block's rotation when the last arrived, and the contact flag.
    float lookContactSum[3] = {0, 0, 0};
    int32_t lookContactCount = 0;
    float lookContactValues[4] = {0, 0, 0, 0};
    uint8_t lookContact = 0;
    // The body solver's and the soft-part jiggle's fields of the joint.
    ProceduralAnim::JointSolverFields solver;
    ProceduralAnim::JointJiggleFields jiggle;

    // The per-frame accumulations back to zero.
    void ClearFrame()
    {
        sums.ClearPerFrame();
        springWeight = 0;
        moved = 0;
        groundWeight = 0;
        plantValid = 0;
        lookContactSum[0] = lookContactSum[1] = lookContactSum[2] = 0;
        lookContactCount = 0;
        lookContact = 0;
    }
};
