#pragma once
// The catalog entry of one data asset and the locks through which its data record is read.
// Entries live in the record arena (an "asset" field's slot holds the entry's arena offset),
// are only ever added, and keep their address until the catalog shuts down. Main thread only.

#include "simulator/assets/RefString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace OV {

class cAssetDataFile;
class cAsset;
class cParseTreeNode;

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

    // Read-locks the entry and returns its data record, loading it first when needed; an
    // entry without a source file is first given the file named like it.
    void* LockForRead(cAssetLock& lock);

    enum : int
    {
        kLoadNormal = 0,
        kLoadDefault = 1,
        kLoadDefaultOnly = 2,
    };
    // Gives the entry a record: from a fresh binary image, else from its XML source (the
    // whole file is read again and recompiled), else a default record of the type, which is
    // also compiled to an image while the XML folder is in use. An image that looks fresh but
    // cannot be read sends the asset back to its XML source; only when no source holds the
    // asset is the record a default one. 0 loaded, 2 default made.
    int LoadData(int mode);
    enum : int
    {
        kImageFresh = 0,
        kSourceMissing = 1,
        kSourceNewer = 2,
    };
    // 0 the image may be used; 1 the XML source is missing; 2 the XML source must be read
    // (newer than the image, no image, or a type layout of the file's assets changed).
    int CheckFreshness();
    // Whether the image file exists, cached in mBinaryState.
    bool HasBinaryFile();
    // Reads the image into mData; false (mData left null) when it cannot be read.
    bool ReadBinary();
    // Writes mData as the image and takes its time as mCompileTime (0 when the write failed).
    // Nothing is written while asset data comes from a package.
    void WriteBinary();
    // Frees the data record.
    void FreeData();
    // FreeData; load state 5; the image state unknown.
    void Unload();
    // "<root>AssetData/Xml/<file>.xml" of the source file; false without one.
    bool GetXmlPath(std::string& out) const;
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
    cParseTreeNode* mParseNode = nullptr;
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
