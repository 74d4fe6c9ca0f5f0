#pragma once
// cBakedAnim: one animation of one creature skeleton sampled at a fixed frame rate into a
// "BANI" block made in memory (never written to a file), little-endian:
//
//   header (56 bytes): magic "BANI", total size (84 + 8 J) N + 56, version 7, J joint records
//     per frame, N frames, duration (float seconds from frame 0 to frame N - 1), a 256-bit
//     mask of the baked joints (eight 32-bit words);
//   N frames of 84 + 8 J bytes: flags (bit 0 baked, bits 1 and 2 the two root-channel marks),
//     time, scale, the 18-float root-motion record (transform A then B, each translation,
//     weight, rotation, weight), then J joint records;
//   a joint record (8 bytes): the position packed in 11, 11 and 10 bits over a range of 6, the
//     rotation's x, y, z in one byte each (w rebuilt, never negative), two pose flag bits.
//
// Frames may be stored in any order; readers skip frames not yet baked. Reference counted:
// Release at zero destroys. Every construction, allocation, stored frame and sampled root
// motion touches the animation (its last use takes the process-wide use clock, which then
// advances).

#include "animation/runtime/maths/AnimMaths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace ProceduralAnim {

struct BakedPoseBody;

constexpr uint32_t kBakedAnimMagic = 0x494E4142u; // "BANI"
constexpr uint32_t kBakedAnimVersion = 7;
constexpr uint32_t kBakedHeaderSize = 56;
constexpr uint32_t kBakedFrameFixedSize = 84;
constexpr uint32_t kBakedJointRecordSize = 8;
constexpr uint32_t kBakedMaxFrames = 65535;
constexpr int32_t kBakedMaxJoints = 256;
constexpr float kBakedPositionRange = 6.0f;

// Header and frame field offsets.
namespace BakedLayout {
constexpr size_t kMagic = 0, kTotalSize = 4, kVersion = 8, kJointCount = 12, kFrameCount = 16, kDuration = 20,
                 kMask = 24;
constexpr size_t kFrameFlags = 0, kFrameTime = 4, kFrameScale = 8, kFrameRoot = 12, kFrameJoints = 84;
constexpr uint32_t kBaked = 1, kMark1 = 2, kMark2 = 4;
} // namespace BakedLayout

// The two weighted root transforms of a player (A, then B): 18 floats.
struct BakedRootMotion
{
    CreatureAnim::WeightedTransform a{{0, 0, 0}, 0, {0, 0, 0, 0}, 0};
    CreatureAnim::WeightedTransform b{{0, 0, 0}, 0, {0, 0, 0, 0}, 0};
};
static_assert(sizeof(BakedRootMotion) == 72);

// Position packing over [-3, 3] (clamped; NaN packs as the low edge) and rotation packing.
uint32_t PackBakedPosition(const float p[3]);
void UnpackBakedPosition(uint32_t word, float out[3]);
void PackBakedRotation(const float q[4], uint8_t out[3]);
void UnpackBakedRotation(const uint8_t bytes[3], float out[4]);

// One joint of the instance a frame is stored from: its partner and middle joints (any value
// not below the joint count means none), its children (first index and count), its local
// pose and its two pose flags.
struct BakedJointSource
{
    int32_t partner = -1;
    int32_t middle = -1;
    int32_t firstChild = -1;
    int32_t childCount = 0;
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    uint8_t poseFlags[2] = {0, 0};
};

// What a frame is stored from: the instance's scale and root-channel marks, the player's
// root-motion record and the instance's joints.
struct BakedFrameSource
{
    float scale = 1;
    bool marks[2] = {false, false};
    BakedRootMotion rootMotion;
    std::span<const BakedJointSource> joints;
};

// The sums root-motion sampling adds into: the instance's (scale, A translation and rotation,
// the A and B deltas and the second B deltas, each with its weight) and the player's (its
// root-motion record and the previous A and B transforms).
struct BakedRootSums
{
    float scaleSum = 0, scaleWeight = 0;
    float aTranslation[4] = {0, 0, 0, 0};
    float aDelta[4] = {0, 0, 0, 0};
    float bDelta[4] = {0, 0, 0, 0};
    float bDeltaSecond[4] = {0, 0, 0, 0};
    float aRotation[4] = {0, 0, 0, 0};
    float aRotationWeight = 0;
    float aRotationDelta[4] = {0, 0, 0, 0};
    float aRotationDeltaWeight = 0;
    float bRotationDelta[4] = {0, 0, 0, 0};
    float bRotationDeltaWeight = 0;
    float bRotationDeltaSecond[4] = {0, 0, 0, 0};
    float bRotationDeltaSecondWeight = 0;

    BakedRootMotion playerRecord;
    float previousA[3] = {0, 0, 0};
    float previousB[3] = {0, 0, 0};
    float previousARotation[4] = {0, 0, 0, 1};
    float previousBRotation[4] = {0, 0, 0, 1};
};

// The process-wide use clock.
uint32_t& BakedUseClock();

class cBakedAnim
{
public:
    cBakedAnim() { Reset(true); }
    cBakedAnim(const cBakedAnim&) = delete;
    cBakedAnim& operator=(const cBakedAnim&) = delete;

    // The reset state: no block, nothing baked (fresh also clears the count); touches.
    void Reset(bool fresh);
    void AddRef() { ++refCount; }
    // The count drops (never below 0); at 0 the animation destroys itself.
    void Release();
    float GetDuration() const;
    // The frame's bytes (null without a block or outside it).
    uint8_t* GetFrame(int32_t i);
    const uint8_t* GetFrame(int32_t i) const;
    // A block of N frames of J joint records, every frame unbaked. False (and no block) for no
    // frames, more than 65,535, more than 256 joints, or a size that does not fit 32 bits.
    bool Allocate(int32_t frameCount, int32_t jointCount, const uint8_t mask[32], float duration);
    void StoreFrame(int32_t i, float time, const BakedFrameSource& source);
    // The baked frames bracketing a time.
    void FindFrames(float time, int32_t& lo, int32_t& hi) const;
    void SampleRootMotion(float time, BakedRootSums& sums, float weight, bool applyToInstance, bool applyToPlayer,
                          bool firstSample);
    // Poses the body's joints from the frames around the time: plain joints take their baked
    // local pose, attached joints follow their parents, and each limb is solved again so its
    // end reaches its baked place on the ground under it, or the runtime's own target. In
    // blend mode the blended poses take keepWeight of the old and newWeight of the new.
    void ApplyPose(float time, BakedPoseBody& body, bool blend, float keepWeight, float newWeight);

    int32_t FrameCount() const;
    int32_t JointCount() const;
    bool FrameBaked(int32_t i) const;
    float FrameTime(int32_t i) const;
    // The root-motion record and scale stored in a frame.
    BakedRootMotion FrameRootMotion(int32_t i) const;
    float FrameScale(int32_t i) const;
    uint32_t FrameFlags(int32_t i) const;
    // The k-th joint record of a frame: packed position word, rotation bytes and flags.
    const uint8_t* JointRecord(int32_t i, int32_t k) const;
    std::span<const uint8_t> Data() const { return {mData.get(), mSize}; }
    void Touch();

    int32_t bakedFrameCount = 0;
    uint32_t lastUse = 0;
    int32_t refCount = 0;

private:
    ~cBakedAnim() = default;
    void WriteRecord(int32_t frame, int32_t k, const BakedJointSource& joint);
    void Walk(int32_t frame, int32_t joint, int32_t& k, const BakedFrameSource& source, int32_t depth);

    std::unique_ptr<uint8_t[]> mData;
    size_t mSize = 0;
};

} // namespace ProceduralAnim
