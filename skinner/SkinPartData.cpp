/*
 * Copies, empties and deletes the part record container; the lists, header words and data flags
 * are copied together and cleared together.
 */
#include "skinner/SkinPartData.h"

#include <cstring>

namespace Skinner {

cSkinPartData::cSkinPartData(const cSkinPartData& other)
    : IResourceObject(), mRecords(other.mRecords), mCapabilityCodes(other.mCapabilityCodes),
      mCapabilityLevels(other.mCapabilityLevels), mDeformIds(other.mDeformIds), mDeformValues(other.mDeformValues),
      mDeformWeights(other.mDeformWeights), mDataFlags(other.mDataFlags), mAttachPoints(other.mAttachPoints)
{
    std::memcpy(mZero, other.mZero, sizeof(mZero));
    std::memcpy(mHeader, other.mHeader, sizeof(mHeader));
}

int32_t cSkinPartData::Release()
{
    // The count is kept in a local because the members are gone once the object has deleted
    // itself.
    const int32_t left = mRefCount.fetch_sub(1) - 1;
    if (left == 0)
        delete this;
    return left;
}

// The reference count, key and mZero keep their values.
void cSkinPartData::Reset()
{
    std::memset(mHeader, 0, sizeof(mHeader));
    mRecords.clear();
    mCapabilityCodes.clear();
    mCapabilityLevels.clear();
    mDeformIds.clear();
    mDeformValues.clear();
    mDeformWeights.clear();
    mDataFlags = 0;
    mAttachPoints.clear();
}

} // namespace Skinner
