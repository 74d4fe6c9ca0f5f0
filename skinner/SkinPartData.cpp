#include "skinner/SkinPartData.h"

#include <cstring>

namespace Skinner {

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
