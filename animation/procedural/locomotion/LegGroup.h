#pragma once
// A leg group of a creature's locomotion: feet that share one step cycle (one phase, one
// frequency, one set of gait values), split into sub-groups by the joint their legs hang from.
// Gait rows of the mixer are applied to it (and through it to its feet) whenever the gait
// changes; it answers the reach queries behind the step rate, derives the body's bob, sway
// and rotation from its feet, and bends the spine of a legless body between its two
// pseudo-feet.

#include "animation/procedural/gait/GaitParams.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ProceduralAnim::Gait {
struct GaitLegs;
struct GaitMixerSlot;
} // namespace ProceduralAnim::Gait

namespace ProceduralAnim {

struct FootState;
struct LocomotionBody;
struct LegGroup;
class cLocomotionController;

// The body-motion gait keys, in the gait record's order from "verticalphaseoffset" to
// "maxrollangle".
constexpr int32_t kBodyMotionKeys = Gait::kMaxRollAngle - Gait::kVerticalPhaseOffset + 1;

struct LegSubGroup
{
    int32_t attachJoint = -1; // the joint the feet hang from
    std::vector<FootState*> feet;
    float bodyOffset[3] = {0, 0, 0};
    uint8_t isPair = 0;
    float pairSeparation = 0;
    float pairFraction = 0;
    float pairHeight = 0;
    float coherence = 0;
    float offsetSmoothing = 0;

    // The smoothed body offset (lateral, sagittal, vertical) of a sub-group that is no pair;
    // stored in bodyOffset.
    void BodyOffset(const LegGroup& group, float out[3]);
    // The summed (yaw, pitch, roll) offsets of its feet.
    void BodyRotation(const LegGroup& group, float out[3]) const;
    // For a pair: the smoothed hip offset for the speed; stored in bodyOffset.
    void PairHipOffset(const LegGroup& group, float speed, float out[3]);

    // The special orders of three and four feet.
    void OrderThreeFeet(float width, float depth);
    void OrderFourFeet(float width, float depth, float minX, float maxX, float minY, float maxY);
};

struct LegGroup
{
    int32_t footCountClass = -1; // 0 to 6 name "gait<n>", 7 the catch-all "default"
    int32_t firstSpineEntry = -1;
    int32_t lastSpineEntry = -1;
    int32_t rootSpineEntry = -1;
    float bodyMotion[kBodyMotionKeys] = {0.1f, 0, 0.1f, 0.075f, 0, 0, 0.025f, 0.05f, 0.5f, 0.15f, 0, 10, 10, 10};
    cLocomotionController* owner = nullptr;
    LocomotionBody* jointBuffer = nullptr;
    float rootPathBlend = 0;
    const Gait::GaitPath* rootPathA = nullptr;
    const Gait::GaitPath* rootPathB = nullptr;
    std::vector<LegSubGroup> subGroups;
    float stepHeight = 1.0f;
    float dutyFactor = 0.5f;
    float footTilt = 6.0f;
    float tiltPoint = 0.8f;
    float toeCurlMax = 0.02f;
    float toeCurlBegin = 0.25f;
    float toeCurlEnd = 0.75f;
    float swayAmplitude = 0;
    float swayPhase = 0.5f;
    float trackFactor = 1.0f;
    float stepGallop = 1.0f;
    float swingShare = 1.0f;
    float phaseBiasH = 0;
    float phaseBiasV = 0;
    float stepSkew = 0;
    float phase = 0;
    float phaseStep = 0;
    float frequency = 1.0f;
    float stride[3] = {0, 0, 0};
    float turnPerCycle = 0;
    int32_t index = -1; // the set-up index: the group's gait mixer row
    std::vector<int32_t> footIndices;
    float stepRatio = 1.0f;
    float targetPhaseBiasH = 0;
    float targetPhaseBiasV = 0;
    float movingWeight = 0;
    float restBoxMin[3] = {1e6f, 1e6f, 1e6f};
    float restBoxMax[3] = {-1e6f, -1e6f, -1e6f};
    float lateralCentre[3] = {0, 0, 0};

    int32_t FootCount() const { return int32_t(footIndices.size()); }
    // What the gait library's default gait takes from the group.
    Gait::GaitLegs ForGait() const;
    // A body-motion key by its gait record index.
    float BodyMotion(Gait::GaitTuning key) const { return bodyMotion[key - Gait::kVerticalPhaseOffset]; }
    float& BodyMotion(Gait::GaitTuning key) { return bodyMotion[key - Gait::kVerticalPhaseOffset]; }
    float GetPhase() const { return phase; }
    float GetStepHeight() const { return stepHeight; }
    // The foot at a position of footIndices (in the owner's foot list).
    FootState& Foot(int32_t position) const;
    // The minimum step length of the feet (at least 1e-6) and the maximum (from 1e-6).
    float MinStepLength() const;
    float MaxStepLength() const;

    // --- Gait application ---
    // Applies rowCount rows (the variants of the group's mixer row) with their target and
    // start weights; several rows blend over the shared countdown, which is decremented.
    void ApplyGait(int32_t rowCount, const float* targetWeights, const float* startWeights,
                   const Gait::GaitMixerSlot* rows, int32_t& countdown);
    void SetJointBuffer(LocomotionBody* body) { jointBuffer = body; }
    // Every sub-group of two or more feet: the length of the mean unit phase vector.
    void UpdateCoherence();
    // The smallest reach-ellipse radius of the feet in a direction (1e6 without feet).
    float StraightReach(const float direction[2]) const;
    // The turn reach per cycle for a turn rate, at most 75 degrees (30 for more than six feet).
    float TurnReach(float turnRate) const;

    // --- Set-up ---
    void BuildSubGroups(const LocomotionBody& body);
    void SortSubGroups();
    void OrderFeet();
    // restBoxMin, restBoxMax and lateralCentre from the feet's rest positions.
    void ComputeBounds();

    // --- Spine ---
    void BendSpine(float weight);

private:
    // The feet a gait row reaches, sub-group by sub-group (footIndices order without them).
    std::vector<FootState*> GaitOrderedFeet() const;
    void SetFootPaths(const Gait::GaitMixerSlot& row, const std::vector<FootState*>& feet, size_t n);
    void ApplyPhasePattern(const std::vector<FootState*>& feet);
};

} // namespace ProceduralAnim
