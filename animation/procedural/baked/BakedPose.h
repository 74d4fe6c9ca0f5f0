#pragma once
// What posing a creature from a baked animation reads and writes: per joint its description
// (partner and middle joints, children, the attached flag, rest rotation, the joint point in
// its own frame (offset A) and in its parent's (offset B), bone vector and length, hinge
// axis), the runtime's own per-frame target, and the base pose (local position and rotation,
// pose-set flag) or blended pose it writes; per instance its scale, position, orientation,
// world up, reference ground height, deviation measure and threshold, and its ground query.
// A partner index of -3 marks a follower that moves rigidly with its parent inside a limb.

#include <cstdint>
#include <functional>
#include <span>

namespace ProceduralAnim {

constexpr int32_t kFollowerPartner = -3;

struct BakedPoseJoint
{
    int32_t partner = -1;
    int32_t middle = -1;
    int32_t firstChild = -1;
    int32_t childCount = 0;
    bool attached = false;
    float restRotation[4] = {0, 0, 0, 1};
    float offsetA[3] = {0, 0, 0};
    float offsetB[3] = {0, 0, 0};
    float boneVector[3] = {0, 0, 0};
    float boneLength = 0;
    float hingeAxis[3] = {1, 0, 0};

    float targetPosition[3] = {0, 0, 0}; // per-frame position target sum
    float targetWeight = 0;
    float targetRotation[4] = {0, 0, 0, 0};

    float localPosition[3] = {0, 0, 0};
    float localRotation[4] = {0, 0, 0, 1};
    bool poseSet = false;
    float blendedPosition[3] = {0, 0, 0};
    float blendedRotation[4] = {0, 0, 0, 1};
};

struct BakedPoseBody
{
    std::span<BakedPoseJoint> joints;
    float scale = 1;
    float position[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float worldUp[3] = {0, 0, 1};
    float groundHeight = 0;
    float deviation = 0;
    float deviationThreshold = 0.001f;
    // The ground height under a world point (0 without one).
    std::function<float(const float point[3])> ground;
};

} // namespace ProceduralAnim
