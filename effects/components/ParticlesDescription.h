#pragma once
// The description of the particle component (component type 1, stored version 1): fields in
// stored order with their defaults. Flags are 64 bits, stored as the high word (bits 0 and 1
// kept) and then the low word; range pairs, vectors and colour keys are raw little-endian
// floats, single floats big-endian.
//
// Flag bits: 0 inject, 1 maintain, 2 stay in the last loop, 3 start streaks at the emitter, 4
// ellipsoid source, 5 map emission height, 6 map value range, 7 map value as acceptance chance,
// 8 to 10 rate times the emitter's scale, its square, its cube, 11 size times the emitter's
// scale, 12 collide with surfaces, 14 map repel, 15 map advect, 16 map force, 18 map slide, 19
// random walk, 20 its variant, 21 drawn as models, 23 attractor, 24 attractor point from the
// description, 25 size scale at draw time, 26 hand-overs fully re-initialised, 27 kill on a new
// loop, 28 hold, 29 warp by horizontal distance, 30 loop box, 31 birth on a path, 32 hand every
// dying particle over, 33 (without 32) hand over those that did not die of age.
//
// A curve that has a default key and is stored empty reads as its default key.

#include "effects/Description.h"
#include "effects/DrawSettings.h"
#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"
#include "effects/core/EffectMaths.h"
#include "effects/core/SurfaceReference.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

class cEffectCollection;

class ParticlesDescription final : public cDescription
{
public:
    static constexpr uint32_t kComponentType = 1;
    static constexpr uint32_t kMinVersion = 1;
    static constexpr uint32_t kMaxVersion = 1;

    enum eFlag : uint64_t
    {
        kInject = 1ull << 0,
        kMaintain = 1ull << 1,
        kStayInLastLoop = 1ull << 2,
        kStreakFromEmitter = 1ull << 3,
        kEllipsoidSource = 1ull << 4,
        kMapEmitHeight = 1ull << 5,
        kMapValueRange = 1ull << 6,
        kMapValueChance = 1ull << 7,
        kRateByScale = 1ull << 8,
        kRateByScale2 = 1ull << 9,
        kRateByScale3 = 1ull << 10,
        kSizeByScale = 1ull << 11,
        kCollideSurfaces = 1ull << 12,
        kMapRepel = 1ull << 14,
        kMapAdvect = 1ull << 15,
        kMapForce = 1ull << 16,
        kKillOutsideMap = 1ull << 17,
        kMapSlide = 1ull << 18,
        kRandomWalk = 1ull << 19,
        kWalkVariant = 1ull << 20,
        kModels = 1ull << 21,
        kAttractor = 1ull << 23,
        kAttractorPoint = 1ull << 24,
        kSizeScaleAtDraw = 1ull << 25,
        kReinitialiseHandOvers = 1ull << 26,
        kKillOnNewLoop = 1ull << 27,
        kHold = 1ull << 28,
        kWarpByDistance = 1ull << 29,
        kLoopBox = 1ull << 30,
        kBirthOnPath = 1ull << 31,
        kHandOverAll = 1ull << 32,
        kHandOverNotAged = 1ull << 33,
    };
    static constexpr uint32_t kHighWordKept = 0x3;

    template <class IO>
    static void Transfer(IO& io, ParticlesDescription& d, uint32_t version);

    // A tile count as drawing uses it: 0 counts as 1, others round down to a power of two.
    static uint32_t TileCount(uint8_t count);
    bool Has(uint64_t flag) const { return (mFlags & flag) != 0; }

    uint64_t mFlags = 0;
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
    uint16_t mLoopCount = 0;
    float mSpeedEmission = 0.0f;
    std::vector<float> mSizeCurve{1.0f};
    float mSizeVariation = 0.0f;
    std::vector<float> mAspectCurve{1.0f};
    float mAspectVariation = 0.0f;
    float mRotateVariation = 0.0f;
    float mRotateOffset = 0.0f;
    std::vector<float> mRotateCurve{0.0f};
    std::vector<float> mAlphaCurve{1.0f};
    float mAlphaVariation = 0.0f;
    std::vector<Float3> mColorCurve{{1.0f, 1.0f, 1.0f}};
    Float3 mColorVariation{};
    DrawSettings mDrawSettings;
    uint8_t mPhysicsMode = 0;
    uint8_t mParameterChannel = 0;
    uint8_t mFramesU = 1;
    uint8_t mFramesV = 1;
    uint8_t mAlignMode = 0;
    uint8_t mBaseFrame = 0;
    uint8_t mFrameStep = 0;
    uint8_t mRandomFrames = 0;
    float mFrameRate = 0.0f;
    Float3 mForce{};
    float mEnvironmentWeight1 = 0.0f;
    float mEnvironmentWeight2 = 0.0f;
    float mRadialSpeed = 0.0f;
    Float3 mRadialCentre{};
    float mDrag = 0.0f;
    float mStretch = 0.0f;
    float mWarp = 0.0f;
    std::vector<WaveSettings> mWaves;
    uint8_t mEdgeFade[4] = {0, 255, 0, 255}; // alpha ramp, alpha floor, size ramp, size floor
    std::vector<Float3> mLoopBoxColorCurve;
    std::vector<float> mLoopBoxAlphaCurve;
    std::vector<SurfaceReference> mSurfaces;
    float mMapBounce = 1.0f;
    float mMapRepelHeight = 0.0f;
    float mMapStrength = 0.0f;
    float mMapLookAhead = 0.0f;
    float mMapRepelVertical = 0.0f;
    float mMapFloor = -1.0e9f;
    float mMapKillChance = 0.0f;
    float mMapValue[2] = {-10000.0f, 10000.0f};
    uint64_t mCollideMapKey = kNoResource;
    uint64_t mEmitMapKey = kNoResource;
    uint64_t mColorMapKey = kNoResource;
    WalkSettings mWalk;
    Float3 mAttractorPoint{};
    AttractorSettings mAttractor;
    std::vector<PathKey> mPathKeys;
};

// Resource kinds of ListParticlesResources.
inline constexpr uint32_t kParticleResourceTexture = 0;
inline constexpr uint32_t kParticleResourceMaterial = 1;
inline constexpr uint32_t kParticleResourceModel = 2;
inline constexpr uint32_t kParticleResourceMap = 5;
inline constexpr uint32_t kParticleResourceSurface = 7;

// The keys the description needs (none-keys left out), written while room is left; the count
// of all of them.
uint32_t ListParticlesResources(cEffectCollection& collection, const cDescription* description,
                                ResourceListElement* cursor, uint32_t room);

// Fills component type 1's reader, mirror writer, resource listing and versions 1 to 1.
void RegisterParticlesDescription();

} // namespace Plexa
