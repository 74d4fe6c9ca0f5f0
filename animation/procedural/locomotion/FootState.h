#pragma once
// One stepping foot of a creature's locomotion. Every frame the controller steps it through
// its leg group's cycle: in stance it stays planted (sliding back under the moving body), in
// swing it travels to its next landing point, along the blended pair of gait foot paths when
// it has them and on a procedural arc shaped by the group's gait values otherwise. The stance
// window runs from stanceStart through phase 0 to stanceEnd; swing is [stanceEnd,
// stanceStart). The result (position and orientation in the creature's frame and the bend
// record) is what the foot's joint is given as its target.

#include <cstdint>

namespace ProceduralAnim::Gait {
struct GaitPath;
}

namespace ProceduralAnim {

struct LocomotionBody;
struct LegGroup;
class cLocomotionController;

// A parameter record handed to a joint: its id, its type (0 one value, 2 two values), the
// values and a flag word.
struct JointParameter
{
    uint32_t id = 0;
    int32_t type = 0;
    float values[2] = {0, 0};
    int32_t flag = 1;
};

constexpr uint32_t kBendParameterId = 0x47F0B3DCu;
constexpr uint32_t kMoveParameterId = 0xB37B55B2u;

struct FootState
{
    float position[3] = {0, 0, 0};
    float creationPosition[3] = {0, 0, 0};
    float pathOffset[3] = {0, 0, 0};
    float previousPosition[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float creationOrientation[4] = {0, 0, 0, 1};
    JointParameter bend{kBendParameterId, 0, {0.5f, 0}, 1};
    int32_t jointIndex = -1;
    uint8_t inStance = 0;
    uint8_t segmentEnded = 0;
    float pathBlend = 0;
    const Gait::GaitPath* pathA = nullptr;
    const Gait::GaitPath* pathB = nullptr;
    float phaseOffset = 0;
    float phaseVector[2] = {0, 0};
    float dutyFactor = 0.5f;
    float restPosition[3] = {0, 0, 0};
    float restOrientation[4] = {0, 0, 0, 1};
    float footPhase = 0;
    float restYaw = 0;
    float restPitch = 0;
    float restRoll = 0;
    float lateralReach = 1.0f;
    float stepLength = 1.0f;
    int32_t activity = 0; // 0 resting, 3 stepping
    float touchDownVelocity[3] = {0, 0, 0};
    float trackDamping = 0;
    int32_t groupIndex = -1; // -1: the foot belongs to no group and is never stepped
    LocomotionBody* instance = nullptr;
    float halfStride[3] = {0, 0, 0};
    float stanceDrift[3] = {0, 0, 0};
    float yawStep = 0;
    float yaw = 0;
    float accumulatedYaw = 0;
    float stepHeight = 0;
    float driftParam = 1.0f;
    float cosPhase = 1.0f;
    float stanceEnd = 0.25f;
    float stanceStart = 0.75f;

    // A foot at rest at p with orientation r, owned by the body.
    FootState() = default;
    FootState(LocomotionBody* body, const float p[3], const float r[4]);

    bool PathDriven() const { return pathA && pathB; }
    // -1 when the rest x is below 1e-6, +1 above, 0 at 1e-6.
    float Side() const;
    // Whether phase w lies in the stance window.
    bool InStanceAt(float w) const { return w < stanceEnd || w >= stanceStart; }
    float StanceLength() const { return 1 - stanceStart + stanceEnd; }
    float SwingLength() const { return stanceStart - stanceEnd; }
    // Where phase w lies: in stance or swing, its position inside that segment and the
    // segment's length.
    void Segment(float w, bool& stance, float& within, float& length) const;

    // Advances the foot by its group's phase step of this frame; nothing when the group's
    // frequency is not positive.
    void Step(const LegGroup& group, float turn, const float velocity[3]);
    // Once per frame before stepping: the previous position and the activity.
    void UpdateActivity(const LegGroup& group, float groupPhase);
    // Position and orientation from the joint's targets (a foot that does not step).
    void CopyFromAnimation();
    // The reach ellipse and the track damping from the leg's geometry (at set-up).
    void ComputeReach();

    // The pieces of a sub-step (public for the tests).
    void StanceMotion(const LegGroup& group, float dt, float d, float turn, const float velocity[3]);
    void StanceOrientation(const LegGroup& group, float d);
    void SwingMotion(const LegGroup& group, float dt, float e);
    void SwingOrientation(const LegGroup& group, float e);
    void LiftOff(const LegGroup& group);
    void TouchDown(const LegGroup& group);
    void UpdateBend(const LegGroup& group, float x, float theta);
    // The forward correction that keeps a biped's two feet from crossing (0 unless the
    // controller has exactly two feet).
    float BipedCorrection(const LegGroup& group) const;
    // The step height for the controller's speed measure.
    float CurrentStepHeight(const LegGroup& group) const;
};

} // namespace ProceduralAnim
