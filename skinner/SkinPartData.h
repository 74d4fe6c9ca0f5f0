#pragma once
// cSkinPartData: a creature's parts reduced to index-based records, one per part in build order
// (cCreatureSkin::BuildPartRecords fills it). Everything downstream addresses parts only through
// the record indices, which are stored in bytes in places (joint-to-record map, weight bones,
// sequence), so a creature has at most 255 records.

#include "app/resources/IResourceFactory.h"

#include <atomic>

#include <cstdint>
#include <vector>

namespace Skinner {

inline constexpr int32_t kMaxPartRecords = 255;
inline constexpr int32_t kMaxRecordCapabilities = 32;

// Record kinds.
enum : uint8_t
{
    kPartKindUnstructured = 0,
    kPartKindDetail = 1,
    kPartKindAttached = 2,
    kPartKindLimb = 3,
    kPartKindSecondBody = 4,
    kPartKindTorso = 5,
};

// Record flags.
enum : uint16_t
{
    kPartHidden = 0x0001,        // the part's flag bit 10: the skin covers the part and its own model
                                 // is hidden (no part chart, no sequence number); its bone carries skin
    kPartOpensChain = 0x0002,    // owns joints jointIndex - 1 and jointIndex
    kPartFlag31 = 0x0004,
    kPartNoBlockData = 0x0008,
    kPartModeOne = 0x0010,
    kPartHandleA = 0x0020,       // handle id 0xDD94FB65
    kPartHandleGroupWin = 0x0040, // won its handle group (0x0E40C402)
    kPartHandleB = 0x0080,       // handle id 0x2DC2A89D
    kPartLeftHanded = 0x0100,
    kPartNotJigglable = 0x0200,
    kPartLargestHandleWin = 0x0400,
    kPartExtraJiggly = 0x0800,
    kPartFlag57 = 0x1000,
};

struct SkinPartRecord
{
    int16_t mIndex;
    int16_t mJointIndex;
    int16_t mParent;
    int16_t mTwin;
    uint16_t mFlags;
    uint8_t mSequence;
    uint8_t mKind;
    uint16_t mCapabilityFirst;
    uint16_t mDeformFirst;
    uint8_t mCapabilityCount;
    uint8_t mDeformCount;
    float mBoxMin[3];
    float mBoxMax[3];
    float mScale;
    float mRotation[9]; // row by row
    float mPosition[3];
    float mOrigin[3];
    float mScaleFraction;
    float mLength;
    float mPartValueA;
    float mThickness;
    float mChildThickness;
    uint32_t mHandle;
    uint32_t mKeyGroup;
    uint32_t mKeyInstance;
    uint32_t mReserved;
    uint32_t mPartWordA;
    uint32_t mPartWordB;
};

struct SkinAttachPoint
{
    int32_t mRecord;
    uint32_t mInstance;
    float mPosition[3];
    float mRotation[9];
    float mScale;
};

// Part data resources use this type; bits 24-28 of the group select a variant (0 plain, 1 a
// baked copy, 2 the plain data under its own key).
inline constexpr uint32_t kSkinPartDataType = 0x0F43029Au;

class cSkinPartData : public IResourceObject
{
public:
    cSkinPartData() = default;
    // A copy of the records and lists with a count of its own (0) and no key.
    cSkinPartData(const cSkinPartData& other);
    cSkinPartData& operator=(const cSkinPartData&) = delete;

    int32_t AddRef() override { return mRefCount.fetch_add(1) + 1; }
    int32_t Release() override;
    int32_t GetRefCount() const { return mRefCount.load(); }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    // Empties every list and clears the header and the data flags.
    void Reset();

    uint32_t mZero[4] = {0, 0, 0, 0};
    uint32_t mHeader[32] = {}; // the first word is the model type
    std::vector<SkinPartRecord> mRecords;
    std::vector<uint32_t> mCapabilityCodes;
    std::vector<uint8_t> mCapabilityLevels;
    std::vector<uint32_t> mDeformIds;
    std::vector<float> mDeformValues;
    std::vector<float> mDeformWeights;
    uint32_t mDataFlags = 0; // bit 0: the torso stands clear of the ground
    std::vector<SkinAttachPoint> mAttachPoints;

protected:
    ~cSkinPartData() override = default;

private:
    std::atomic<int32_t> mRefCount{0};
    Zo::ResourceKey mKey{};
};

} // namespace Skinner
