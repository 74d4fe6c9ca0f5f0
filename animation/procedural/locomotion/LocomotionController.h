#pragma once
// cLocomotionController: turns a creature's motion (its velocity in its own frame and its turn
// rate) into a stepping gait for a body of any plan. It keeps a smoothed speed and turn rate,
// a four-state machine (0 standing, 1 starting, 3 moving, 2 stopping; a body walking on its
// spine is always moving), a step rate chosen so that no foot reaches beyond its limits, and
// every frame advances its leg groups' phases, steps its feet and rolls its wheels.
//
// Set-up (Initialise) fills it once from the body's skeleton: one foot per foot joint (or one
// pseudo-foot per flagged spine joint of a legless body), one wheel per wheel or rotor joint,
// one spine entry per spine joint of a legless body, and the feet partitioned into leg groups
// (by step length, or by runs of the spine), at most 6 of them, each ordered and bounded.
//
// Frame order (the caller's): TrackMotion (when dt > 1e-6), UpdateState, AccumulateTrackFactor,
// then ComputeStepRate, StoreStepRate and AdvanceGait when a gait is set. Frame runs them all.

#include "animation/procedural/locomotion/FootState.h"
#include "animation/procedural/locomotion/LegGroup.h"
#include "animation/procedural/locomotion/LocomotionBody.h"

#include <cstdint>
#include <vector>

namespace ProceduralAnim::Gait {
class GaitMixer;
}

namespace ProceduralAnim {

struct SpineEntry
{
    const LocomotionSpineEntry* entry = nullptr;
    int32_t joint = -1;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float blend = 0;
    float sine = 0;
    float cosine = 1;
};

struct WheelState
{
    int32_t jointIndex = 0;
    JointParameter move{kMoveParameterId, 2, {1, 0}, 1};
    float rollPhase = 0;
    LocomotionBody* instance = nullptr;

    // Rolls by the distance the contact point travels in dt (a rotor only takes its target).
    void Roll(float dt, float turn, const float velocity[3]);
};

class cLocomotionController
{
public:
    static constexpr int32_t kMaxGroups = 6;

    cLocomotionController() = default;
    cLocomotionController(const cLocomotionController&) = delete;
    cLocomotionController& operator=(const cLocomotionController&) = delete;

    // --- Frame ---
    void TrackMotion(const float velocity[3], float turn);
    void UpdateState(const LocomotionBody& body);
    void AccumulateTrackFactor();
    // x: the mixer's step length over the reference cycle length; acceleration: the body's
    // smoothed acceleration; angularAcceleration its turn acceleration.
    float ComputeStepRate(const LocomotionBody& body, float x, const float acceleration[3],
                          float angularAcceleration) const;
    void StoreStepRate(float rate);
    void AdvanceGait(float dt);
    // One whole frame in the order above; stepping runs only when cycleRatio (the step length
    // over the reference cycle length) is given (gaitSet).
    void Frame(LocomotionBody& body, float dt, const float velocity[3], float turn, bool gaitSet, float cycleRatio,
               const float acceleration[3], float angularAcceleration);
    // max(|turnInput|, |velocity|).
    float SpeedMeasure() const;

    // The pieces of the step rate (public for the tests).
    float StraightStepRate(const LocomotionBody& body, float x, const float acceleration[3]) const;
    float TurnStepRate(const LocomotionBody& body, float x, float angularAcceleration) const;
    float AccelerationStrideFactor(const float acceleration[3]) const;
    float TurningStrideFactor(const LocomotionBody& body, float turnRate) const;
    float MovingWeight(LegGroup& group, float dt);

    // --- Gaits ---
    // Every group takes the variants of its mixer row (by its own index) and the shared
    // countdown; then its joint buffer and its coherence are set.
    void ApplyGaits(Gait::GaitMixer& mixer);

    // --- Set-up ---
    // The whole set-up of a body: records cleared, state reset, feet, wheels and spine entries
    // made, feet grouped, groups finished.
    void Initialise(LocomotionBody& body);
    int32_t AddFoot(LocomotionBody& body, const float position[3], const float orientation[4]);
    int32_t AddWheel(LocomotionBody& body, const float position[3], const float orientation[4]);
    void ClearRecords();
    void ResetState();
    LegGroup* AddLegGroup();
    void SplitLegGroup(int32_t group, int32_t k);
    void GroupFeetByStepLength(float maxRatio);
    void GroupSpineRuns(float maxRatio, const LocomotionBody& body);
    int32_t AddSpineRun(const LocomotionBody& body, int32_t first, int32_t last, int32_t firstFoot);
    int32_t AddSpineLegGroup(const LocomotionBody& body, int32_t first, int32_t last, int32_t firstFoot);
    void ComputeStepRatios();
    void FinishLegGroups(LocomotionBody& body);
    void SetGroupFootCounts();

    int32_t state = 0;
    int32_t previousState = 0;
    float speed = 0;
    float turnRate = 0;
    std::vector<LegGroup> legGroups;
    std::vector<FootState> feet;
    std::vector<WheelState> wheels;
    std::vector<SpineEntry> spineEntries;
    float velocity[3] = {0, 0, 0};
    float previousVelocity[3] = {0, 0, 0};
    float turnInput = 0;
    float previousTurnInput = 0;
    float speedMeasure = 0;
    float speedMeasureTime = 0.1f;
    float biasSmoothingTime = 1.0f;
    float stepRate = 1.0f;
    float previousStepRate = 1.0f;
    float stepRateScale = 1.0f;
    // The animation settings' phase-pattern number (gaits of taxon 7).
    int32_t phasePattern = 0;
    // The body the controller was set up for.
    LocomotionBody* body = nullptr;
};

} // namespace ProceduralAnim
