#pragma once
// The short descriptions of the effects system's component types: decal (3), sequence (4),
// sound (5; the record is declared with the audio side's run-time object), shake (6, version 2),
// camera (7), screen (9) and game (11), all version 1 unless noted. Fields are in stored order
// with their defaults; fields named only by number are carried as read for the run-time
// objects of these types.

#include "effects/Description.h"
#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"
#include "effects/SoundDescription.h"

#include <cstdint>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace Plexa
{

class DecalDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 3;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0x7;
    template <class IO>
    static void Transfer(IO& io, DecalDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    uint8_t mDecalType = 0; // terrain 0, water 1, terrainAndWater 2, paint 3, user1 4 ... user8 11
    uint8_t mByte1 = 0;
    DrawSettings mDrawSettings;
    float mLife = 5.0f;
    std::vector<float> mRotateCurve{0.0f};
    std::vector<float> mSizeCurve{1.0f};
    std::vector<float> mAlphaCurve{1.0f};
    std::vector<Float3> mColorCurve{{1.0f, 1.0f, 1.0f}};
    std::vector<float> mAspectCurve{1.0f};
    float mAlphaVariation = 0.0f;
    float mSizeVariation = 0.0f;
    float mRotateVariation = 0.0f;
    float mValue2 = 1.0f;
    float mValues34[2] = {0.0f, 0.0f};
    uint64_t mColorMapKey = kNoResource;
};

struct SequenceStep
{
    float mDuration[2] = {0.0f, 0.0f}; // a negative minimum waits for the effect to end
    int32_t mEffectIndex = -1;         // below 0: a pause
};

class SequenceDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 4;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0xF;
    template <class IO>
    static void Transfer(IO& io, SequenceDescription& d, uint32_t version);

    std::vector<SequenceStep> mSteps;
    uint32_t mFlags = 0; // stored after the steps
};

class ShakeDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 6;
    static constexpr uint32_t kMinVersion = 2, kMaxVersion = 2;
    template <class IO>
    static void Transfer(IO& io, ShakeDescription& d, uint32_t version);

    uint32_t mWord0 = 0xCBB908F4; // not stored
    uint32_t mWorldDistance = 0;  // bit 0 kept
    float mLength = 0.0f;
    float mValue1 = 1.0f;
    std::vector<float> mAmplitudeCurve;
    std::vector<float> mFrequencyCurve;
    float mShakeAspect = 1.0f;
    uint8_t mTable = 0; // random 0, sineY 1
    float mDistanceFalloff = 0.0f;
};

class CameraDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 7;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0x7F;
    template <class IO>
    static void Transfer(IO& io, CameraDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    uint16_t mValue1 = 0;
    float mLife = 1.0f;
    // heading, pitch, roll, distance, field of view, near clip, far clip
    std::vector<float> mCurves[7];
    uint64_t mCameraId = 0;
    uint16_t mValue2 = 256;
};

struct ScreenFilter
{
    uint8_t mKind = 0;
    uint8_t mByte = 0;
    uint64_t mTextureId = kNoResource;
    std::vector<uint8_t> mParameters;
};

class ScreenDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 9;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0x1F;
    static constexpr uint8_t kModeFilterChain = 10;
    template <class IO>
    static void Transfer(IO& io, ScreenDescription& d, uint32_t version);

    uint8_t mMode = 0;
    uint32_t mFlags = 0;
    std::vector<Float3> mColorCurve;
    std::vector<float> mStrengthCurve;
    std::vector<float> mDistanceCurve;
    float mLength = 2.0f;
    float mDelay = 0.0f;
    float mDistanceFalloff = 0.0f;
    float mDistance = 0.0f;
    uint64_t mTextureId = kNoResource;
    uint16_t mValue5 = 0;
    std::vector<ScreenFilter> mFilters;
    std::vector<std::pair<uint32_t, uint32_t>> mPairs; // new pairs are (0, 256)
    std::vector<float> mCurve3;
    std::vector<Float3> mColorList;
    std::vector<std::array<float, 2>> mPoints;
    std::vector<uint64_t> mTextures;
};

class GameDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 11;
    static constexpr uint32_t kMinVersion = 1, kMaxVersion = 1;
    static constexpr uint32_t kFlagsKept = 0x3FF;
    template <class IO>
    static void Transfer(IO& io, GameDescription& d, uint32_t version);

    uint32_t mFlags = 0;
    uint32_t mMessageId = 0;
    uint32_t mParameters[4] = {};
    std::string mText; // ended by a zero byte, or by the end of the stream
    float mLife = 0.0f;
};

// Fills entries 3, 4, 5, 6, 7, 9 and 11 of the component table with their readers, writers and
// versions (entry 5's run-time object is the audio side's).
void RegisterSmallDescriptionTypes();

} // namespace Plexa
