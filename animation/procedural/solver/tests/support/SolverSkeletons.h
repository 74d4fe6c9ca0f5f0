#pragma once
// Small skeletons for the body solver's and the jiggle's tests: a builder of rigs from joints
// (rest position, joint point in model space, capability flags and codes), ordered as a
// finished rig orders them (each joint's children together, then each child's subtree), and
// a body whose joint records stand on such a rig at scale 1, with helpers to add targets.

#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/maths/AnimMaths.h"


#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace SolverTest {

struct RigRelease
{
    void operator()(cCreatureRig* rig) const { rig->Release(); }
};
struct BodyRelease
{
    void operator()(cCreatureInstance* body) const { body->Release(); }
};
using RigHandle = std::unique_ptr<cCreatureRig, RigRelease>;
using BodyHandle = std::unique_ptr<cCreatureInstance, BodyRelease>;

struct JointSpec
{
    std::string name;
    int32_t parent = -1;
    float position[3] = {0, 0, 0};
    float jointPoint[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    uint32_t flags = 0;
    std::vector<uint32_t> codes;
    float halfExtents[3] = {0.1f, 0.1f, 0.1f};
    float mass = 1;
    uint8_t jigglable = 0;
    uint8_t extraJiggly = 0;
};

class SkeletonBuilder
{
public:
    // Adds a joint under parent (a builder index, -1 for the root) whose box centre is at
    // position and whose joint point (its particle at rest) is at point; returns its index in
    // the builder. The root's joint point is its position.
    int32_t Add(const std::string& name, int32_t parent, const float position[3], const float point[3],
                uint32_t flags = 0)
    {
        JointSpec spec;
        spec.name = name;
        spec.parent = parent;
        for (int i = 0; i < 3; ++i)
        {
            spec.position[i] = position[i];
            spec.jointPoint[i] = parent < 0 ? position[i] : point[i];
        }
        spec.flags = flags;
        mSpecs.push_back(spec);
        return int32_t(mSpecs.size()) - 1;
    }
    // A joint whose box centre is its joint point.
    int32_t AddPoint(const std::string& name, int32_t parent, float x, float y, float z, uint32_t flags = 0)
    {
        const float p[3] = {x, y, z};
        return Add(name, parent, p, p, flags);
    }
    JointSpec& Spec(int32_t i) { return mSpecs[size_t(i)]; }

    // The rig in finished order; outOrder[builder index] = rig block index.
    RigHandle Build(std::vector<int32_t>* outOrder = nullptr) const
    {
        const size_t n = mSpecs.size();
        std::vector<std::vector<int32_t>> children(n);
        for (size_t i = 1; i < n; ++i)
            children[size_t(mSpecs[i].parent)].push_back(int32_t(i));
        std::vector<int32_t> order{0};
        std::vector<int32_t> firstChild(n, -1), descendants(n, 0);
        std::function<void(int32_t)> open = [&](int32_t b) {
            const size_t start = order.size();
            if (!children[size_t(b)].empty())
                firstChild[size_t(b)] = int32_t(start);
            order.insert(order.end(), children[size_t(b)].begin(), children[size_t(b)].end());
            for (int32_t c : children[size_t(b)])
                open(c);
            descendants[size_t(b)] = int32_t(order.size() - start);
        };
        open(0);
        std::vector<int32_t> index(n);
        for (size_t k = 0; k < n; ++k)
            index[size_t(order[k])] = int32_t(k);
        cCreatureRig* rig = new cCreatureRig;
        rig->AddRef();
        rig->blocks.resize(n);
        for (size_t k = 0; k < n; ++k)
        {
            const int32_t b = order[k];
            const JointSpec& spec = mSpecs[size_t(b)];
            RigBlock& block = rig->blocks[k];
            std::snprintf(block.name, sizeof(block.name), "%s", spec.name.c_str());
            block.index = int32_t(k);
            block.parentIndex = spec.parent < 0 ? -1 : index[size_t(spec.parent)];
            block.firstChildIndex = firstChild[size_t(b)] < 0 ? -1 : firstChild[size_t(b)];
            block.childCount = int32_t(children[size_t(b)].size());
            block.descendantCount = descendants[size_t(b)];
            for (int i = 0; i < 3; ++i)
            {
                block.position[i] = spec.position[i];
                block.halfExtents[i] = spec.halfExtents[i];
            }
            for (int i = 0; i < 4; ++i)
                block.orientation[i] = block.baseOrientation[i] = spec.orientation[i];
            for (uint32_t code : spec.codes)
                block.capabilities.Set(code, 1);
            block.capabilities.flags |= spec.flags;
            block.mass = spec.mass;
            block.jigglable = spec.jigglable;
            block.extraJiggly = spec.extraJiggly;
            float d[3];
            for (int i = 0; i < 3; ++i)
                d[i] = spec.jointPoint[i] - spec.position[i];
            CreatureAnim::QuatRotateInverse(block.jointInBlock, spec.orientation, d);
            if (spec.parent >= 0)
            {
                const JointSpec& parent = mSpecs[size_t(spec.parent)];
                for (int i = 0; i < 3; ++i)
                    d[i] = spec.jointPoint[i] - parent.position[i];
                CreatureAnim::QuatRotateInverse(block.jointInParent, parent.orientation, d);
            }
        }
        for (size_t k = 0; k < n; ++k)
        {
            RigBlock& block = rig->blocks[k];
            block.parentBlock = block.parentIndex >= 0 ? &rig->blocks[size_t(block.parentIndex)] : nullptr;
            block.firstChildBlock = block.firstChildIndex >= 0 ? &rig->blocks[size_t(block.firstChildIndex)] : nullptr;
        }
        if (outOrder)
            *outOrder = index;
        return RigHandle(rig);
    }

private:
    std::vector<JointSpec> mSpecs;
};

// A body whose joint records stand on the rig (scale 1, no targets).
inline BodyHandle MakeBody(cCreatureRig& rig)
{
    cCreatureInstance* body = new cCreatureInstance();
    body->AddRef();
    const size_t n = rig.blocks.size();
    body->joints.assign(n, CreatureJoint());
    for (size_t i = 0; i < n; ++i)
    {
        const RigBlock& block = rig.blocks[i];
        CreatureJoint& joint = body->joints[i];
        joint.block = &block;
        joint.instance = body;
        joint.parent = block.parentIndex >= 0 ? &body->joints[size_t(block.parentIndex)] : nullptr;
        joint.firstChild = block.firstChildIndex >= 0 ? &body->joints[size_t(block.firstChildIndex)] : nullptr;
    }
    body->touchBits.Resize(int32_t(n));
    return BodyHandle(body);
}

// Sets a target bit (bodies of more than 256 joints have no room for theirs).
inline void SetBit(cCreatureInstance& body, int32_t bit)
{
    if (bit >= int32_t(sizeof(body.solverState.targetBits) * 8))
        return;
    body.solverState.targetBits[bit / 8] = uint8_t(body.solverState.targetBits[bit / 8] | (1u << (bit % 8)));
}

// A layer-B target (the position and rotation sums) of weight w.
inline void TargetB(cCreatureInstance& body, int32_t joint, const float p[3], const float* q = nullptr,
                    float w = 1)
{
    JointAccumulators& s = body.joints[size_t(joint)].sums;
    for (int i = 0; i < 3; ++i)
        s.positionSum[i] += p[i] * w;
    s.positionWeight += w;
    if (q)
    {
        for (int i = 0; i < 4; ++i)
            s.rotationSum[i] += q[i] * w;
        s.rotationWeight += w;
    }
    SetBit(body, 2 * joint + 1);
}

// A layer-A target (the hit sums) of weight w.
inline void TargetA(cCreatureInstance& body, int32_t joint, const float p[3], const float* q = nullptr,
                    float w = 1)
{
    JointAccumulators& s = body.joints[size_t(joint)].sums;
    for (int i = 0; i < 3; ++i)
        s.hitPositionSum[i] += p[i] * w;
    s.hitPositionWeight += w;
    if (q)
    {
        for (int i = 0; i < 4; ++i)
            s.hitRotationSum[i] += q[i] * w;
        s.hitRotationWeight += w;
    }
    SetBit(body, 2 * joint);
}

// The start of a frame: the sums and bits of the last one cleared.
inline void NewFrame(cCreatureInstance& body)
{
    for (CreatureJoint& j : body.joints)
        j.sums.ClearPerFrame();
    std::memset(body.solverState.targetBits, 0, sizeof(body.solverState.targetBits));
}


// A four-legged creature: root (0, 0, 1); a chest spine joint under it and a run of six spine
// joints behind the chest (0.2 apart along -y, a hip joint last); two legs on the chest and
// two on the hip, each a limb joint 0.4 below and a foot 0.4 below that.
struct Quadruped
{
    RigHandle rig;
    BodyHandle body;
    int32_t chest = 0, hip = 0;
    int32_t spine[6] = {};
    int32_t feet[4] = {};
    int32_t knees[4] = {};

    Quadruped()
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        const int32_t c = b.AddPoint("chest", 0, 0, 0, 1, kCapFlagSpin);
        int32_t s[6];
        int32_t parent = c;
        for (int k = 0; k < 6; ++k)
            parent = s[k] = b.AddPoint("spine" + std::to_string(k), parent, 0, -0.2f * float(k + 1), 1, kCapFlagSpin);
        int32_t knee[4], foot[4];
        for (int leg = 0; leg < 4; ++leg)
        {
            const int32_t on = leg < 2 ? c : s[5];
            const float x = leg % 2 ? -0.2f : 0.2f;
            const float y = leg < 2 ? 0.0f : -1.2f;
            knee[leg] = b.AddPoint("knee" + std::to_string(leg), on, x, y, 0.6f, kCapFlagLimb);
            foot[leg] = b.AddPoint("foot" + std::to_string(leg), knee[leg], x, y, 0.2f, kCapFlagLimb | kCapFlagFoot);
        }
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        chest = index[size_t(c)];
        for (int k = 0; k < 6; ++k)
            spine[k] = index[size_t(s[k])];
        hip = spine[5];
        for (int leg = 0; leg < 4; ++leg)
        {
            knees[leg] = index[size_t(knee[leg])];
            feet[leg] = index[size_t(foot[leg])];
        }
    }
    CreatureJoint& J(int32_t i) { return body->joints[size_t(i)]; }
    // Layer-B targets on the four feet, moved by shift from their rest points.
    void TargetFeet(const float shift[3])
    {
        for (int32_t f : feet)
        {
            const float* rest = J(f).block->position;
            const float p[3] = {rest[0] + shift[0], rest[1] + shift[1], rest[2] + shift[2]};
            TargetB(*body, f, p);
        }
    }
};

// A snake: root (0, 0, 1) and a line of spine joints 0.1 apart along -y; the tail is targeted.
struct Snake
{
    RigHandle rig;
    BodyHandle body;
    std::vector<int32_t> segments;

    explicit Snake(int32_t count)
    {
        SkeletonBuilder b;
        b.AddPoint("root", -1, 0, 0, 1);
        int32_t parent = 0;
        std::vector<int32_t> ids;
        for (int32_t k = 0; k < count; ++k)
            ids.push_back(parent = b.AddPoint("s" + std::to_string(k), parent, 0, -0.1f * float(k + 1), 1, kCapFlagSpin));
        std::vector<int32_t> index;
        rig = b.Build(&index);
        body = MakeBody(*rig);
        for (int32_t id : ids)
            segments.push_back(index[size_t(id)]);
    }
    int32_t Tail() const { return segments.back(); }
};

inline float Distance(const float a[3], const float b[3])
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

} // namespace SolverTest
