#pragma once
// The catalog entry of one data asset and the locks through which its data record is read.
// Entries live in the record arena (an "asset" field's slot holds the entry's arena offset),
// are only ever added, and keep their address until the catalog shuts down. Main thread only.

#include "simulator/components/RefString.h"

#include <cstdint>
#include <vector>

namespace OV {

class cAssetDataFile;
class cAsset;

// mSource
enum eAssetSource : int32_t
{
    kAssetSourceUnknown = 0,
    kAssetSourceReferenced = 1,
    kAssetSourceMissing = 2,
    kAssetSourceDefaultOnly = 3,
    kAssetSourceFound = 4,
};

// mLoadState
enum eAssetLoadState : int32_t
{
    kAssetLoadNone = 0,
    kAssetLoadWanted = 1,
    kAssetLoadRequested = 2,
    kAssetLoadDefaulted = 3,
    kAssetLoadLoaded = 4,
    kAssetLoadStale = 5,
};

// mCreator
enum eAssetCreator : int32_t
{
    kAssetCreatorNone = 0,
    kAssetCreatorReference = 3,
    kAssetCreatorDataText = 4,
    kAssetCreatorBinaryField = 5,
    kAssetCreatorCatalogFile = 7,
    kAssetCreatorFolderScan = 8,
    kAssetCreatorSourceFile = 10,
};

// mDataOwner
enum eAssetDataOwner : int32_t
{
    kAssetDataNone = 0,
    kAssetDataBinaryImage = 1,
    kAssetDataRecord = 2,
};

// A lock made empty on the stack, filled by cAsset::LockForRead and released once.
class cAssetLock
{
public:
    enum : uint32_t
    {
        kRead = 0,
        kWrite = 1,
    };
    // Ends the lock: a read lock lowers the readers, a write lock the writers and raises the
    // change count. The lock's asset; null (nothing done) for an empty lock.
    cAsset* Release();

    cAsset* mAsset = nullptr;
    uint32_t mMode = kRead;
};

class cAsset
{
public:
    cAsset(const char* name, uint32_t id, uint32_t type, uint32_t typeCrc);
    cAsset(const cAsset&) = delete;
    cAsset& operator=(const cAsset&) = delete;

    // Read-locks the entry and returns its data record, loading it first when needed.
    void* LockForRead(cAssetLock& lock);
    // Makes mData: until asset files are read, a default record of the type (load state 3).
    void LoadData(int mode);
    // Frees the data record.
    void FreeData();
    // True when mChangeCount differs from remembered, which then takes it.
    bool HasChanged(int32_t& remembered) const;

    // Source 0, 1 or 2 becomes 1; load state 0 or 1 becomes 1; source 0, 1 or 2 becomes 4.
    void MarkReferenced();
    void MarkWanted();
    void MarkFound();

    cRefString mName;
    uint32_t mDataSize = 0;
    int32_t mDataOwner = kAssetDataNone;
    int32_t mBinaryState = 0;
    uint32_t mVersion = 0;
    uint32_t mTypeCrc = 0;
    int64_t mCompileTime = 0;
    uint32_t mDataCrc = 0;
    cAssetDataFile* mFile = nullptr;
    void* mParseNode = nullptr;
    int32_t mReaders = 0;
    int32_t mWriters = 0;
    int32_t mHolds = 0;
    int32_t mChangeCount = 1;
    int32_t mSource = kAssetSourceUnknown;
    int32_t mLoadState = kAssetLoadNone;
    int32_t mCreator = kAssetCreatorNone;
    uint32_t mId = 0;
    uint32_t mType = 0;
    void* mData = nullptr;
    std::vector<cRefString> mTags;
};

} // namespace OV
