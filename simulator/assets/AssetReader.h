#pragma once
// Read access to the record of the asset an asset reference is bound to, for one scope. Get
// is null when the reference is bound to nothing or the record could not be made.

#include "simulator/assets/Asset.h"
#include "simulator/assets/AssetCatalog.h"

namespace OV {

template <class T>
class tAssetReader
{
public:
    explicit tAssetReader(const cAssetRef& reference)
        : mRecord(static_cast<const T*>(AssetCatalog::LockForRead(reference, mLock)))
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
