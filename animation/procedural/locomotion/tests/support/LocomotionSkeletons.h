#pragma once
// Skeletons for the locomotion tests, built straight as the controller reads them: a body
// joint carrying "spin" that legs hang from, each leg an upper joint out at the side and a
// foot below it (two joints, so a pair of them is a leg pair), wheels, and spine lists of
// legless bodies with their run flags and pseudo-feet. Identity rest orientations; parent
// offsets are the differences of rest positions; leg lengths are the path length from the
// joint the leg hangs from, the straight length and the drop.

#include "animation/procedural/locomotion/LocomotionBody.h"
#include "animation/procedural/locomotion/LocomotionController.h"
#include "animation/runtime/rigs/BlockCapabilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace LocomotionTest {

using namespace ProceduralAnim;

inline float Distance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

class SkeletonBuilder
{
public:
    // A joint at p under parent; its parent offset is p less the parent's position.
    int32_t Joint(int32_t parent, float x, float y, float z, uint32_t flags, float halfExtents = 0.1f)
    {
        LocomotionJoint j;
        j.parent = parent;
        j.flags = flags;
        j.activeFlags = flags;
        j.restPosition[0] = x;
        j.restPosition[1] = y;
        j.restPosition[2] = z;
        for (float& e : j.halfExtents)
            e = halfExtents;
        if (parent >= 0)
            for (int i = 0; i < 3; ++i)
                j.parentOffset[i] = j.restPosition[i] - skeleton.joints[size_t(parent)].restPosition[i];
        skeleton.joints.push_back(j);
        return int32_t(skeleton.joints.size()) - 1;
    }
    // A body joint carrying "spin".
    int32_t Body(int32_t parent, float x, float y, float z) { return Joint(parent, x, y, z, kCapFlagSpin); }
    // A leg under attach: an upper joint at (x, y, attach's z) and a foot at (x, y, 0). Returns
    // the foot.
    int32_t Leg(int32_t attach, float x, float y)
    {
        const LocomotionJoint attached = skeleton.joints[size_t(attach)];
        const float* a = attached.restPosition;
        const int32_t upper = Joint(attach, x, y, a[2], 0);
        const int32_t foot = Joint(upper, x, y, 0, kCapFlagFoot);
        LocomotionJoint& f = skeleton.joints[size_t(foot)];
        const float* u = skeleton.joints[size_t(upper)].restPosition;
        f.legLengths[0] = Distance(a, u) + Distance(u, f.restPosition);
        f.legLengths[1] = Distance(a, f.restPosition);
        f.legLengths[2] = a[2] - f.restPosition[2];
        return foot;
    }

    // Body joint counts, attach joints, and a body at scale 1 over the skeleton.
    std::unique_ptr<LocomotionBody> Finish()
    {
        skeleton.ComputeAttachJoints();
        auto body = std::make_unique<LocomotionBody>();
        body->skeleton = &skeleton;
        body->ResetJoints();
        for (LocomotionJointState& j : body->joints)
            j.proceduralWeight = 1;
        return body;
    }

    LocomotionSkeleton skeleton;
};

// A biped: root at height 1, two legs at x = +-0.2.
inline void Biped(SkeletonBuilder& b)
{
    const int32_t root = b.Body(-1, 0, 0, 1);
    b.Leg(root, 0.2f, 0);
    b.Leg(root, -0.2f, 0);
}

// A quadruped: front legs from a chest joint at y = 0.6, rear legs from the root.
inline void Quadruped(SkeletonBuilder& b)
{
    const int32_t root = b.Body(-1, 0, 0, 1);
    const int32_t chest = b.Body(root, 0, 0.6f, 1);
    b.Leg(chest, 0.3f, 0.6f);
    b.Leg(chest, -0.3f, 0.6f);
    b.Leg(root, 0.3f, 0);
    b.Leg(root, -0.3f, 0);
}

// A hexapod: front and middle legs hang from body joints at height 1, the rear legs from a low
// joint at height 0.3 (their step lengths differ by more than twice: two leg groups).
inline void Hexapod(SkeletonBuilder& b)
{
    const int32_t root = b.Body(-1, 0, 0, 1);
    const int32_t front = b.Body(root, 0, 0.8f, 1);
    const int32_t rear = b.Body(root, 0, -0.8f, 0.3f);
    b.Leg(front, 0.3f, 0.8f);
    b.Leg(front, -0.3f, 0.8f);
    b.Leg(root, 0.3f, 0);
    b.Leg(root, -0.3f, 0);
    b.Leg(rear, 0.3f, -0.8f);
    b.Leg(rear, -0.3f, -0.8f);
}

// An eight-legged creature: four body joints along y, a pair of equal legs under each.
inline void Octopod(SkeletonBuilder& b)
{
    int32_t parent = b.Body(-1, 0, 0.9f, 1);
    for (int i = 0; i < 4; ++i)
    {
        const float y = 0.9f - 0.6f * float(i);
        if (i > 0)
            parent = b.Body(parent, 0, y, 1);
        b.Leg(parent, 0.4f, y);
        b.Leg(parent, -0.4f, y);
    }
}

// A tripod: two legs from a front body joint, one from the root behind it.
inline void Tripod(SkeletonBuilder& b)
{
    const int32_t root = b.Body(-1, 0, -0.5f, 1);
    const int32_t front = b.Body(root, 0, 0.5f, 1);
    b.Leg(front, 0.3f, 0.5f);
    b.Leg(front, -0.3f, 0.5f);
    b.Leg(root, 0, -0.5f);
}

// A wheeled creature: a wheel ("weel", standing as its feet) on each side and a rotor ("rt00")
// on top.
inline void Wheeled(SkeletonBuilder& b)
{
    const int32_t root = b.Body(-1, 0, 0, 1);
    b.Joint(root, 0.5f, 0, 0.4f, kCapFlagFoot | kCapFlagWeel, 0.4f);
    b.Joint(root, -0.5f, 0, 0.4f, kCapFlagFoot | kCapFlagWeel, 0.4f);
    b.Joint(root, 0, 0, 1.5f, kCapFlagRt00, 0.2f);
}

// A legless body: one spine joint per entry along -y (spacing 0.5) at the given heights, the
// flagged ones marked as runs; pseudo-feet where psft says. Raw heights on.
inline void Snake(SkeletonBuilder& b, const std::vector<float>& heights, const std::vector<uint8_t>& runFlags,
                  const std::vector<uint8_t>& pseudoFeet)
{
    int32_t parent = -1;
    for (size_t i = 0; i < heights.size(); ++i)
    {
        const uint32_t flags = kCapFlagSpin | (pseudoFeet[i] ? kCapFlagPsft : 0u);
        parent = b.Joint(parent, 0, -0.5f * float(i), heights[i], flags);
        b.skeleton.spine.push_back({parent, runFlags[i]});
    }
    b.skeleton.rawHeights = true;
    b.skeleton.splitRuns = true;
    b.skeleton.bodySize[1] = 0.5f * float(heights.size());
    b.skeleton.bodySize[2] = 0.5f;
}

// A test whose body is built from a plan and set up.
class LocomotionFixture : public ::testing::Test
{
protected:
    void Build(const std::function<void(SkeletonBuilder&)>& plan)
    {
        plan(mBuilder);
        mBody = mBuilder.Finish();
        mController.Initialise(*mBody);
    }

    SkeletonBuilder mBuilder;
    std::unique_ptr<LocomotionBody> mBody;
    cLocomotionController mController;
};

} // namespace LocomotionTest
