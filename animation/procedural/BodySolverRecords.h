#pragma once
// The records the body solver and the jiggle of soft parts keep inside a creature body: the
// solver fields and jiggle fields of each joint record, the body-wide solver state, the
// constraint record and the program-wide solver settings. The creature runtime holds them
// (one JointSolverFields and one JointJiggleFields per joint record, one BodySolverState per
// body); procedural animation owns how they change. Plain data: vectors are 3 floats,
// quaternions 4 floats (x, y, z, w).
//
// Targets reach the solver in two layers through the joint record's accumulators: layer A is
// the hit sums (touch bit 2i), layer B the position and rotation sums (touch bit 2i + 1).

#include <cstdint>
#include <vector>

struct CreatureJoint;

namespace ProceduralAnim {

struct BodySolverLink;

// How a joint is driven by the targets in its subtree. State (bits 0-2): 0 targeted itself
// and nothing below, 1 several sources, 2 through one child with one source, 3 through one
// child with several sources, 4 not driven. Bit 4: the joint is targeted itself. viaChild:
// the ordinal of the one child the joint is driven through (255 none). sources: in states 0
// and 2 the index of the joint holding the targets, in states 1 and 3 the count of targeted
// joints below.
struct JointDriveState
{
    uint8_t bits = 4;
    uint8_t reserved = 0;
    uint8_t viaChild = 255;
    uint8_t sources = 255;

    static constexpr uint8_t kTargeted = 0x10;

    void Reset() { *this = JointDriveState(); }
    int32_t State() const { return bits & 7; }
    bool Targeted() const { return (bits & kTargeted) != 0; }

    // Folds a child's state in (a child in state 4 changes nothing).
    void Merge(const JointDriveState& child, uint8_t childOrdinal)
    {
        const int32_t cs = child.State();
        if (cs == 4)
            return;
        const bool single = cs == 0 || cs == 2;
        switch (State())
        {
        case 0:
            bits = uint8_t((bits & ~6) | 1);
            viaChild = 255;
            sources = single ? 2 : uint8_t(child.sources + 1);
            break;
        case 1:
            sources = uint8_t(sources + (single ? 1 : child.sources));
            break;
        case 2:
            sources = 1;
            if (viaChild == childOrdinal)
                bits = uint8_t((bits & ~4) | 3);
            else
            {
                bits = uint8_t((bits & ~6) | 1);
                viaChild = 255;
            }
            sources = single ? 2 : uint8_t(child.sources + 1);
            break;
        case 3:
            if (viaChild != childOrdinal)
            {
                bits = uint8_t((bits & ~6) | 1);
                viaChild = 255;
            }
            sources = uint8_t(sources + (single ? 1 : child.sources));
            break;
        default: // 4
            bits = uint8_t((child.bits & 1) | 2);
            sources = child.sources;
            viaChild = childOrdinal;
            break;
        }
    }

    // Closes the state of a targeted joint (or one that gathered estimates).
    void Finish(uint8_t ownIndex)
    {
        switch (State())
        {
        case 1:
            bits |= kTargeted;
            sources = uint8_t(sources + 1);
            break;
        case 2:
            bits = uint8_t((bits & ~7) | 1 | kTargeted);
            sources = 2;
            viaChild = 255;
            break;
        case 3:
            bits = uint8_t((bits & ~7) | 1 | kTargeted);
            sources = uint8_t(sources + 1);
            viaChild = 255;
            break;
        case 4:
            bits = kTargeted;
            sources = ownIndex;
            viaChild = 255;
            break;
        default:
            break;
        }
    }
};

// A joint's own ground plane for the final pass (filled outside the solver).
struct JointGroundPlane
{
    uintptr_t present = 0;
    float point[3] = {0, 0, 0};
    float normal[3] = {0, 0, 0};
};

// The body solver's fields of one joint record.
struct JointSolverFields
{
    uint8_t poseValid = 0;
    int32_t jiggleFrames = 0;
    int32_t placementMode = 0; // 0 not placed .. 5 driven without estimates
    float solvedPosition[3] = {0, 0, 0};
    float solvedRotation[4] = {0, 0, 0, 1};
    JointDriveState driveState;
    float particle[3] = {0, 0, 0};
    float animatedParticle[3] = {0, 0, 0};
    float targetParticle[3] = {0, 0, 0};
    float savedParticle[3] = {0, 0, 0};
    float estimatePosition[3] = {0, 0, 0};
    float estimateRotation[4] = {0, 0, 0, 1};
    uint8_t useCurrentForFit = 0;
    uint8_t straightChainNode = 0;
    float restRotation[4] = {0, 0, 0, 1};
    float inverseMass = 0; // 0 pinned, -1 not simulated
    float restOffset[3] = {0, 0, 0};
    float restSegmentLength = 0;
    int32_t activeChildCount = 0;
    int32_t rangeLinkCount = 0;
    int32_t linkFirst = -1;
    int32_t linkCount = 0;
    uint8_t linked = 0;
    uint8_t curveValid = 0;
    int32_t estimateKind = 0; // 0 none, 1 estimates its parent and poses itself, 2 absorbed
    float orientBlend = 0;
    BodySolverLink* inChainLink = nullptr;  // the chain link whose jointB is this joint
    BodySolverLink* outChainLink = nullptr; // the chain link whose jointA is this joint
    float chainDirection[3] = {0, 0, 0};
    float chainParameter = 0;
    float curveOffset[3] = {0, 0, 0};
    float curvePoint[3] = {0, 0, 0};
    float curveRelRotation[4] = {0, 0, 0, 1};
    float bendStiffness = 0.2f;
    JointGroundPlane groundPlane;
};

// The jiggle fields of one joint record: the spring's rotation relative to the rest pose,
// its angular velocity and torque, and the pose of the previous step.
struct JointJiggleFields
{
    float rotation[4] = {0, 0, 0, 1};
    float angularVelocity[3] = {0, 0, 0};
    float torque[3] = {0, 0, 0};
    float previousPosition[3] = {0, 0, 0};
    float previousRotation[4] = {0, 0, 0, 1};
};

// One vertex of a shape group: its joint, its target distance and whether the target holds.
struct ShapeVertex
{
    CreatureJoint* joint = nullptr;
    float target = 0;
    uint32_t valid = 0; // the low byte is tested
};

// The constraint record: a distance link, a chain link along a spine run, a pin or a shape
// group, told apart by its flags.
struct BodySolverLink
{
    static constexpr uint32_t kChain = 0x1;
    static constexpr uint32_t kList = 0x2;
    static constexpr uint32_t kNoPlain = 0x4;
    static constexpr uint32_t kAnchorPin = 0x8;
    static constexpr uint32_t kTargetPin = 0x10;
    static constexpr uint32_t kChildToChild = 0x20;
    static constexpr uint32_t kParentToChild = 0x40;
    static constexpr uint32_t kInactive = 0x80;
    static constexpr uint32_t kGain = 0x100;
    static constexpr uint32_t kGroup = 0x200;
    static constexpr uint32_t kRange = 0x400;
    static constexpr uint32_t kCurved = 0x800;
    static constexpr uint32_t kBend = 0x1000;

    CreatureJoint* jointA = nullptr;
    CreatureJoint* jointB = nullptr;
    float* pointA = nullptr;
    float* pointB = nullptr;
    float restLength = 0;
    float weightSourceA = 0;
    float weightSourceB = 0;
    float upperTangentCoef[3] = {0, 0, 0};
    float upperCurvatureCoef[3] = {0, 0, 0};
    float upperTangentDir[3] = {0, 0, 0};
    float upperSideAxis[3] = {0, 0, 0};
    float lowerTangentCoef[3] = {0, 0, 0};
    float lowerCurvatureCoef[3] = {0, 0, 0};
    float lowerTangentDir[3] = {0, 0, 0};
    float lowerSideAxis[3] = {0, 0, 0};
    float cachedDelta[3] = {0, 0, 0};
    float cachedInvLength = 0;
    float weightA = 0;
    float weightB = 0;
    uint32_t flags = 0;
    // 1/low, 1/high, low - lowWidth, low + lowWidth, the low blend's three coefficients,
    // high - highWidth, the high blend's three coefficients, high + highWidth.
    float range[12] = {};
    float straightRestDistance = 0;
    int32_t segmentCount = 0;
    BodySolverLink* listHead = nullptr;
    BodySolverLink* listNext = nullptr;
    ShapeVertex vertices[4];
    int32_t vertexCount = 0; // 3 triangle, 4 tetrahedron, 0 no group
    float restDirection[3] = {0, 0, 0};
    int32_t side = 0;

    // Points at the joints' particles with their inverse masses as weights.
    void Init(CreatureJoint* a, CreatureJoint* b, float rest, uint32_t linkFlags);
    void Init(CreatureJoint* a, float* pa, float wa, CreatureJoint* b, float* pb, float wb, float rest,
              uint32_t linkFlags);
    // Fills the range band of the soft ratio (low, high and the two blend widths).
    void SetRange(float low, float high, float lowWidth, float highWidth);
    // The band's value for a ratio x (rest length / current length).
    float RangeValue(float x) const;
    // The scale of one distance projection along delta = pointB - pointA.
    float ProjectionScale(const float delta[3], float stiffness);
    void ProjectDistance(float stiffness);
    void ProjectArc(float stiffness);
    void ProjectShape(int32_t seed);
    // Rebuilds the run's nodes from the curve data and the end joints' solved poses.
    void EvaluateChain(float scale);
};

// The body-wide solver state of a creature body.
struct BodySolverState
{
    uint8_t incrementalAllowed = 0;
    int32_t solveCount = 0;
    float relaxScale = 0.5f;
    uint8_t targetBits[64] = {};
    uint8_t previousTargetBits[64] = {};
    float bodyRotationDelta[4] = {0, 0, 0, 1};
    float scaleCopy = 1;
    std::vector<BodySolverLink> links;
    uint8_t groundClampActive = 0;
    uint8_t jiggleActive = 0;
    float jiggleRemainder = 0;
};

// The solver variants the creature-animation settings select (each 0 when its property is
// missing): bend links with per-joint stiffness (with the cached mode), link vectors cached
// once per iteration, and range links with their straight rest distance and a linear
// softening.
struct BodySolverSettings
{
    int32_t solverBendMode = 0;
    int32_t solverCachedMode = 0;
    int32_t solverLinearRange = 0;
    // On: the joints' authored jigglable flags stand; off: every joint without a mouth, crest,
    // wing or claw capability may jiggle.
    bool authoredJiggle = true;

    bool BendActive() const { return solverBendMode != 0 && solverCachedMode != 0; }
};

constexpr uint32_t kSolverBendModeProperty = 0x1ea25555u;
constexpr uint32_t kSolverCachedModeProperty = 0x51e19bdu;
constexpr uint32_t kSolverLinearRangeProperty = 0xf585405fu;

// The program-wide settings, written when the creature-animation settings are applied.
inline BodySolverSettings& SolverSettings()
{
    static BodySolverSettings settings;
    return settings;
}

} // namespace ProceduralAnim
