#pragma once
// Read access to an asset's record for one scope: the record is read-locked on construction
// (loaded first when needed) and released when the reader goes. A null asset reads as null.

#include "simulator/assets/Asset.h"

namespace OV {

template <class T>
class tAssetReader
{
public:
    explicit tAssetReader(cAsset* asset) : mRecord(asset ? static_cast<const T*>(asset->LockForRead(mLock)) : nullptr)
    {
    }
    ~tAssetReader() { mLock.Release(); }
    tAssetReader(const tAssetReader&) = delete;
    tAssetReader& operator=(const tAssetReader&) = delete;
    const T* Get() const { return mRecord; }

private:
    cAssetLock mLock;
    const T* mRecord;
};

} // namespace OV
