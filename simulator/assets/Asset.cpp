#include "simulator/assets/Asset.h"

#include "simulator/assets/RecordStorage.h"

namespace OV {

cAsset* cAssetLock::Release()
{
    if (!mAsset)
        return nullptr;
    if (mMode == kWrite)
    {
        --mAsset->mWriters;
        ++mAsset->mChangeCount;
    }
    else
        --mAsset->mReaders;
    return mAsset;
}

cAsset::cAsset(const char* name, uint32_t id, uint32_t type, uint32_t typeCrc)
    : mName(name), mTypeCrc(typeCrc), mId(id), mType(type)
{
}

void* cAsset::LockForRead(cAssetLock& lock)
{
    lock.mAsset = this;
    lock.mMode = cAssetLock::kRead;
    if (!mData)
        LoadData(0);
    ++mReaders;
    return mData;
}

void cAsset::LoadData(int /*mode*/)
{
    if (mData)
        return;
    mData = CreateDefaultRecord(mType);
    mDataOwner = mData ? kAssetDataRecord : kAssetDataNone;
    mLoadState = kAssetLoadDefaulted;
}

void cAsset::FreeData()
{
    if (mDataOwner == kAssetDataRecord)
        FreeRecord(mData);
    mData = nullptr;
    mDataOwner = kAssetDataNone;
}

bool cAsset::HasChanged(int32_t& remembered) const
{
    if (remembered == mChangeCount)
        return false;
    remembered = mChangeCount;
    return true;
}

void cAsset::MarkReferenced()
{
    if (mSource <= kAssetSourceMissing)
        mSource = kAssetSourceReferenced;
}

void cAsset::MarkWanted()
{
    if (mLoadState <= kAssetLoadWanted)
        mLoadState = kAssetLoadWanted;
}

void cAsset::MarkFound()
{
    if (mSource <= kAssetSourceMissing)
        mSource = kAssetSourceFound;
}

} // namespace OV
