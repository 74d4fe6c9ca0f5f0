// Baked pose playback of a 40-joint, four-limbed creature between two baked frames, beside a
// plain loop that decodes, blends and copies the same joint records.
#include "animation/procedural/baked/BakedAnim.h"
#include "animation/procedural/baked/BakedPose.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace ProceduralAnim;

namespace {

// root (0); its children: the spine start (1) and four limb roots (2-5); their knees (6-9)
// and feet (10-13); the spine goes on from 1 through 14 to 39.
struct Creature
{
    // The same skeleton is kept twice, as the source for baking and as the joints to be posed.
    // Both must agree on links and numbering, so the code below sets partner, middle and the
    // children on both.
    std::vector<BakedJointSource> sources = std::vector<BakedJointSource>(40);
    std::vector<BakedPoseJoint> joints = std::vector<BakedPoseJoint>(40);
    uint8_t mask[32] = {};
    cBakedAnim* baked = new cBakedAnim;

    // Only the first call for a parent sets firstChild, which relies on that field starting below
    // zero; later calls just raise the count. Children are therefore added in rising, consecutive
    // numbers, as with 1 to 5 under the root.
    void Child(int32_t parent, int32_t child)
    {
        for (auto* j : {&sources[size_t(parent)].firstChild, &joints[size_t(parent)].firstChild})
            if (*j < 0)
                *j = child;
        ++sources[size_t(parent)].childCount;
        ++joints[size_t(parent)].childCount;
    }
    // One bit per joint, lowest bit first: joint 10 sets bit 2 of byte 1. The 32 bytes have room
    // for 256 joints.
    void Mask(int32_t j) { mask[j / 8] |= uint8_t(1u << (j % 8)); }

    Creature()
    {
        baked->AddRef();
        for (int32_t c = 1; c <= 5; ++c)
            Child(0, c);
        for (int32_t limb = 0; limb < 4; ++limb)
        {
            const int32_t root = 2 + limb, knee = 6 + limb, foot = 10 + limb;
            Child(root, knee);
            Child(knee, foot);
            for (auto* j : {&sources[size_t(root)].partner, &joints[size_t(root)].partner})
                *j = foot;
            for (auto* j : {&sources[size_t(root)].middle, &joints[size_t(root)].middle})
                *j = knee;
            sources[size_t(foot)].partner = joints[size_t(foot)].partner = foot;
            for (const int32_t j : {root, knee})
            {
                // The bone vector and the length must agree: (0, 0, -0.5) has length 0.5.
                joints[size_t(j)].boneVector[2] = -0.5f;
                joints[size_t(j)].boneLength = 0.5f;
            }
            joints[size_t(root)].offsetB[0] = limb % 2 ? -0.3f : 0.3f;
            joints[size_t(foot)].targetPosition[2] = -0.8f;
            joints[size_t(foot)].targetWeight = 1;
            joints[size_t(foot)].targetRotation[3] = 1;
            // Of each limb only the foot is marked for baking; the limb root and the knee are left
            // out.
            Mask(foot);
        }
        Child(1, 14);
        for (int32_t j = 14; j < 39; ++j)
            Child(j, j + 1);
        for (int32_t j : {0, 1})
            Mask(j);
        for (int32_t j = 14; j < 40; ++j)
        {
            Mask(j);
            sources[size_t(j)].position[1] = 0.05f;
            sources[size_t(j)].rotation[2] = 0.1f;
            // Completes a unit quaternion: 0.1 squared plus 0.99 is 1.
            sources[size_t(j)].rotation[3] = std::sqrt(0.99f);
        }
        // The 32 joints must match the bits set in the mask: four feet, joints 0 and 1, and the 26
        // joints from 14 to 39. The 31 frames stand 1/15 s apart, so the last one falls at 30 / 15
        // = 2.0 s, the length given here.
        baked->Allocate(31, 32, mask, 2.0f);
        BakedFrameSource source;
        source.joints = sources;
        for (int32_t f = 0; f < 31; ++f)
            baked->StoreFrame(f, float(f) / 15, source);
    }
    ~Creature() { baked->Release(); }
};

void BM_ApplyPose(benchmark::State& state)
{
    Creature c;
    BakedPoseBody body;
    body.joints = c.joints;
    for (auto _ : state)
    {
        // At 15 frames a second, 1.03 s is frame 15.45, so the pose lies between frames 15 and 16
        // with weights 0.55 and 0.45. The plain loop uses these as constants; a new time here
        // needs new frames and weights there.
        c.baked->ApplyPose(1.03f, body, false, 0, 1);
        benchmark::DoNotOptimize(c.joints.data());
    }
}
BENCHMARK(BM_ApplyPose);

// The reference: every record of the two frames decoded, blended and copied out.
void BM_PlainDecodeAndCopy(benchmark::State& state)
{
    Creature c;
    // Seven floats per joint: three for the position and four for the rotation.
    std::vector<float> out(size_t(c.baked->JointCount()) * 7);
    for (auto _ : state)
    {
        for (int32_t k = 0; k < c.baked->JointCount(); ++k)
        {
            float pa[3], pb[3], ra[4], rb[4];
            const uint8_t* a = c.baked->JointRecord(15, k);
            const uint8_t* b = c.baked->JointRecord(16, k);
            uint32_t wa, wb;
            // A record starts with the position packed into four bytes, and the rotation follows
            // at byte 4. Copying the word out avoids relying on the alignment of the record.
            std::memcpy(&wa, a, 4);
            std::memcpy(&wb, b, 4);
            UnpackBakedPosition(wa, pa);
            UnpackBakedPosition(wb, pb);
            UnpackBakedRotation(a + 4, ra);
            UnpackBakedRotation(b + 4, rb);
            float* o = &out[size_t(k) * 7];
            for (int i = 0; i < 3; ++i)
                o[i] = pa[i] * 0.55f + pb[i] * 0.45f;
            // The four rotation components are blended one by one like the position, with no
            // normalising afterwards.
            for (int i = 0; i < 4; ++i)
                o[3 + i] = ra[i] * 0.55f + rb[i] * 0.45f;
        }
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlainDecodeAndCopy);

} // namespace

BENCHMARK_MAIN();
