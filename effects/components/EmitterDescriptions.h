#pragma once
// The descriptions of the emitter component types: meta particles (type 2, versions 1 to 2),
// fast particles (type 12, version 2) and distribute (type 13, versions 3 to 5). Fields are in
// stored order with their defaults; fields named only by number are carried as read for the
// run-time objects of these types. Stored forms as the field lists in the .cpp give them.

#include "effects/Description.h"
#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/SurfaceReference.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class MetaParticlesDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 2;
    static constexpr uint32_t kMinVersion = 1;
    static constexpr uint32_t kMaxVersion = 2;

    template <class IO>
    static void Transfer(IO& io, MetaParticlesDescription& d, uint32_t version);

    uint64_t mFlags = 0; // stored as the high word (9 bits kept), then the low word
    float mLife[2] = {2.0f, 2.0f};
    float mPreroll = 0.0f;
    float mStartDelay[2] = {-1.0f, -1.0f};
    float mLoopDelay[2] = {-1.0f, -1.0f};
    Float3 mEmitDirMin{0.0f, 0.0f, 1.0f};
    Float3 mEmitDirMax{0.0f, 0.0f, 1.0f};
    float mSpeed[2] = {0.0f, 0.0f};
    Float3 mSourceBoxMin{};
    Float3 mSourceBoxMax{};
    float mSourceRadius = -1.0f;
    std::vector<float> mRateCurve{30.0f};
    float mLoopDuration = 1.0f;
    int32_t mLoopCount = 0;
    std::vector<float> mSizeCurve{1.0f};
    uint32_t mValue2 = 0;
    std::vector<float> mRotationCurves[3] = {{0.0f}, {0.0f}, {0.0f}};
    uint32_t mRotationValues[6] = {};
    std::vector<Float3> mColorCurve{{1.0f, 1.0f, 1.0f}};
    Float3 mColorVariation{};
    std::vector<float> mAlphaCurve{1.0f};
    float mAlphaVariation = 0.0f;
    int32_t mChildIndex = -1; // below 0 none
    uint32_t mChildType = 0;  // 0 an effect; stored from version 2 on
    int32_t mValue5 = -1;
    uint8_t mValue6 = 0;
    Float3 mForce{};
    Float3 mVector7{};
    uint32_t mValues8[3] = {};
    Float3 mVector11{};
    float mDrag = 0.0f;
    uint32_t mValue13 = 0;
    std::vector<WaveSettings> mWaves;
    uint8_t mEdgeFade[4] = {0, 255, 0, 255}; // alpha ramp, alpha floor, size ramp, size floor
    std::vector<Float3> mLoopBoxColorCurve;
    std::vector<float> mLoopBoxAlphaCurve;
    std::vector<SurfaceReference> mSurfaces;
    // bounce, repel height, strength, look-ahead, repel vertical, floor, kill chance
    float mMap[7] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0e9f, 0.0f};
    float mMapValue[2] = {-10000.0f, 10000.0f};
    uint64_t mCollideMapKey = kNoResource;
    uint64_t mEmitMapKey = kNoResource;
    uint64_t mColorMapKey = kNoResource;
    WalkSettings mWalks[2];
    Float3 mVector14{};
    uint32_t mValues15[3] = {};
    Float3 mVector18{};
    AttractorSettings mAttractor;
    std::vector<PathKey> mPathKeys;
    uint32_t mValue19 = 0;
};

class FastParticlesDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 12;
    static constexpr uint32_t kMinVersion = 2;
    static constexpr uint32_t kMaxVersion = 2;
    static constexpr uint32_t kFlagsKept = 0x3FF;

    template <class IO>
    static void Transfer(IO& io, FastParticlesDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    float mLife[2] = {2.0f, 2.0f};
    float mPreroll = 0.0f;
    float mStartDelay[2] = {-1.0f, -1.0f};
    float mLoopDelay[2] = {-1.0f, -1.0f};
    Float3 mEmitDirMin{0.0f, 0.0f, 1.0f};
    Float3 mEmitDirMax{0.0f, 0.0f, 1.0f};
    float mSpeed[2] = {0.0f, 0.0f};
    Float3 mSourceBoxMin{};
    Float3 mSourceBoxMax{};
    std::vector<float> mRateCurve{30.0f};
    float mLoopDuration = 1.0f;
    uint16_t mLoopCount = 0;
    uint32_t mValue1 = 0;
    std::vector<float> mSizeCurve{1.0f};
    std::vector<Float3> mColorCurve{{1.0f, 1.0f, 1.0f}};
    std::vector<float> mAlphaCurve{1.0f};
    DrawSettings mDrawSettings;
    uint8_t mByte2 = 0;
    uint8_t mByte3 = 0;
    Float3 mForce{};
    float mEnvironmentWeight1 = 0.0f;
    float mEnvironmentWeight2 = 0.0f;
    float mRadialSpeed = 0.0f;
    Float3 mRadialCentre{};
    float mDrag = 0.0f;
};

class DistributeDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 13;
    static constexpr uint32_t kMinVersion = 3;
    static constexpr uint32_t kMaxVersion = 5;
    static constexpr uint32_t kFlagsKept = 0x1FFFF;

    template <class IO>
    static void Transfer(IO& io, DistributeDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    int32_t mEmitCount = 1;
    int32_t mChildIndex = -1; // no child
    uint8_t mChildType = 0;
    uint32_t mValue2 = 0;
    uint8_t mByte3 = 0;
    float mValue4 = 1.0f;
    uint16_t mValue5 = 0;
    float mValue1 = 1.0f;
    Float3 mPlacementOffset{}; // stored after the matrix
    float mPlacementMatrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float mUnstored = 0.1f;
    std::vector<float> mSizeCurve;
    float mSizeVariation = 0.0f;
    std::vector<float> mPitchCurve;
    std::vector<float> mRollCurve;
    std::vector<float> mHeadingCurve;
    float mRotationValues[6] = {}; // the variations and bases of pitch, roll and heading
    std::vector<Float3> mColorCurve;
    Float3 mColorVariation{}; // red, green, blue
    std::vector<float> mAlphaCurve;
    float mAlphaVariation = 0.0f;
    std::vector<SurfaceReference> mSurfaces;
    uint64_t mMapEmitKey = kNoResource;
    uint64_t mMapColorKey = kNoResource;
    uint64_t mMapPinKey = kNoResource;
    float mValueRange[2] = {-10000.0f, 10000.0f};
    DrawSettings mDrawSettings;
    uint8_t mByte6 = 0;
    uint32_t mMessageId = 0;
    uint32_t mValues7[3] = {0, 1, 0}; // from version 4 on
    std::vector<float> mCurve10;      // from version 4 on
    uint32_t mValue11 = 0;            // from version 5 on
};

// Fills entries 2, 12 and 13 of the component table with their readers, writers and versions.
void RegisterEmitterDescriptionTypes();

} // namespace Plexa
