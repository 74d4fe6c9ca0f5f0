/*
 * Gives a named asset its record, choosing between its XML source, its compiled binary image and a
 * default. LockForRead loads on first use through LoadData, which asks CheckFreshness and then
 * reads the image or has AssetCatalog::ReloadFile rebuild the assets listed in the same source
 * file. ReloadFile also writes new images, so later loads can skip the XML. mDataOwner records how
 * mData must be freed, while mChangeCount lets holders of derived data notice a change through
 * HasChanged.
 */
#include "simulator/assets/Asset.h"

#include "simulator/assets/AssetBinary.h"
#include "simulator/assets/AssetCatalog.h"
#include "simulator/assets/AssetDataFile.h"
#include "simulator/assets/AssetFiles.h"
#include "simulator/assets/ParseTree.h"
#include "simulator/assets/RecordBlockRegistry.h"
#include "simulator/assets/RecordFromTree.h"
#include "simulator/assets/RecordStorage.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "data/descriptors/TypeDescriptor.h"

#include <sys/stat.h>

namespace OV {

// Ending a write lock raises mChangeCount, so HasChanged reports the write; ending a read lock
// leaves the count alone. An empty lock yields null.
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
    // The file must be attached before loading, because CheckFreshness takes an asset without a
    // file as fresh and would never look at its XML.
    if (!mFile)
        AddAssetToDataFile(GetAssetDataFile(mName.c_str()), this);
    lock.mAsset = this;
    lock.mMode = cAssetLock::kRead;
    if (!mData)
        LoadData(kLoadNormal);
    ++mReaders;
    return mData;
}

namespace {

uint32_t CurrentTypeCrc(uint32_t typeId)
{
    // An unregistered type gives 0, which matches only an asset whose stored mTypeCrc is also 0.
    const TypeDescriptor* type = GetRecordBlockRegistry().FindType(typeId);
    return type ? type->mLayoutHash : 0;
}

// Whether the asset's XML source file exists (and asset data is not in a package).
bool HasXmlSource(cAsset& asset)
{
    return !AssetCatalog::DataInPackage() && asset.mFile && GetAssetDataFileTime(asset.mFile) != 0;
}

} // namespace

// Returns 0 when the record came from the source or the image, and 2 when the default path was
// taken, where mData can still be null if no default could be created.
int cAsset::LoadData(int mode)
{
    bool sourceTried = false;
    for (;;)
    {
        // An asset known to be missing goes straight to its default, until MarkReferenced,
        // MarkFound or a reload changes mSource.
        if (mSource == kAssetSourceMissing && mode == kLoadNormal)
            mode = kLoadDefault;
        if (mSource == kAssetSourceDefaultOnly)
            mode = kLoadDefaultOnly;
        ++mChangeCount;
        if (mode == kLoadDefault)
            mLoadState = kAssetLoadDefaulted;
        if (mode != kLoadNormal)
            break;

        int fresh = CheckFreshness();
        if (fresh == kSourceMissing)
        {
            const int result = LoadData(kLoadDefault);
            WriteBinary();
            return result;
        }
        // ReadBinary runs only for a fresh image, and on failure it leaves the present mData in
        // place.
        if (fresh == kImageFresh && !ReadBinary())
        {
            // An image that looks fresh but cannot be read: its XML source holds the truth.
            if (sourceTried || !HasXmlSource(*this))
            {
                mode = kLoadDefault;
                continue;
            }
            fresh = kSourceNewer;
        }
        else if (fresh == kImageFresh)
        {
            mLoadState = kAssetLoadLoaded;
            mSource = kAssetSourceFound;
            return 0;
        }
        // The XML source is read again.
        sourceTried = true;
        // This rebuilds the file's other assets too, not just this one.
        AssetCatalog::ReloadFile(mFile);
        // The reload found no entry here, so the file that the asset's own name maps to is tried
        // next.
        if (mSource == kAssetSourceReferenced || mSource == kAssetSourceMissing)
        {
            cAssetDataFile* own = GetAssetDataFile(mName.c_str());
            if (own != mFile)
            {
                // Leaving the old list keeps later reloads of that file from freeing this asset's
                // data.
                if (mFile)
                    std::erase(mFile->mAssets, this);
                AddAssetToDataFile(own, this);
                AssetCatalog::ReloadFile(own);
            }
        }
        if (mSource == kAssetSourceReferenced || mSource == kAssetSourceMissing)
        {
            mSource = kAssetSourceMissing;
            const int result = LoadData(kLoadDefault);
            WriteBinary();
            return result;
        }
        // ReloadFile has already built the record from the parse tree, so no image needs reading.
        if (mData)
        {
            mLoadState = kAssetLoadLoaded;
            return 0;
        }
        // The entry exists but gave no record; an image already on disk is preferred to the
        // default.
        if (ReadBinary())
        {
            mLoadState = kAssetLoadLoaded;
            mSource = kAssetSourceFound;
            return 0;
        }
        mode = kLoadDefault;
    }
    FreeData();
    mData = CreateDefaultRecord(mType);
    mDataOwner = mData ? kAssetDataRecord : kAssetDataNone;
    return 2;
}

int cAsset::CheckFreshness()
{
    if (AssetCatalog::DataInPackage() || !mFile)
        return kImageFresh;
    const int64_t xmlTime = GetAssetDataFileTime(mFile);
    if (xmlTime == 0)
        return kSourceMissing;
    // Equal times count as fresh: with an XML time of 100, a compile time of 100 passes and 99
    // forces a reload. A failed write stores 0, which also forces one.
    if (mCompileTime < xmlTime)
        return kSourceNewer;
    if (!mData && !HasBinaryFile())
        return kSourceNewer;
    // One asset with an outdated layout makes the whole file stale. A full pass is remembered in
    // mTypesVerified until ReloadFile clears it.
    if (!mFile->mTypesVerified)
    {
        for (const cAsset* asset : mFile->mAssets)
            if (asset->mTypeCrc != CurrentTypeCrc(asset->mType))
                return kSourceNewer;
        mFile->mTypesVerified = true;
    }
    return kImageFresh;
}

bool cAsset::HasBinaryFile()
{
    // 0 means not yet checked, 1 present and 2 absent. The answer is kept until Unload or
    // ReloadFile resets it; for packaged data a valid path is enough.
    if (mBinaryState == 0)
    {
        std::string path;
        struct stat st;
        mBinaryState = MakeBinaryAssetPath(mName.c_str(), path) &&
                               (AssetCatalog::DataInPackage() ||
                                (::stat(ResolveAssetPath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode)))
                           ? 1
                           : 2;
    }
    return mBinaryState == 1;
}

bool cAsset::ReadBinary()
{
    std::string path;
    std::vector<uint8_t> bytes;
    if (!MakeBinaryAssetPath(mName.c_str(), path) || !AssetCatalog::ReadWholeFile(path, bytes))
        return false;
    void* image = LoadAssetImage(bytes.data(), bytes.size(), mType);
    if (!image)
        return false;
    // The old data goes only once the new image has loaded. The size is kept because
    // FreeAssetImage needs it.
    FreeData();
    mData = image;
    mDataOwner = kAssetDataBinaryImage;
    mDataSize = uint32_t(bytes.size());
    return true;
}

void cAsset::WriteBinary()
{
    std::string path;
    if (AssetCatalog::DataInPackage() || !mData || !MakeBinaryAssetPath(mName.c_str(), path))
        return;
    mCompileTime = WriteAssetBinaryFile(path, mData, mType) ? GetFileWriteTime(path) : 0;
    mBinaryState = 1;
}

// Resetting the owner to kAssetDataNone makes a repeated call do nothing.
void cAsset::FreeData()
{
    if (mDataOwner == kAssetDataRecord)
        FreeRecord(mData);
    else if (mDataOwner == kAssetDataBinaryImage)
        FreeAssetImage(mData, mDataSize, mType);
    mData = nullptr;
    mDataOwner = kAssetDataNone;
}

void cAsset::Unload()
{
    FreeData();
    mLoadState = kAssetLoadStale;
    mBinaryState = 0;
}

bool cAsset::GetXmlPath(std::string& out) const
{
    out.clear();
    return mFile && MakeXmlAssetPath(mFile->mName, out);
}

namespace AssetCatalog {

void ReadTags(const cParseTreeNode* element, std::vector<cRefString>& tags)
{
    tags.clear();
    for (const cParseTreeNode* c = element ? element->FirstChild() : nullptr; c; c = c->NextSibling())
        if (c->mName.Equals("_tag"))
            tags.push_back(c->mValue);
}

void ReloadFile(cAssetDataFile* file)
{
    if (!file)
        return;
    // Old data and trees are dropped before parsing, since the second loop takes a remaining
    // mParseNode as proof of an entry in the file.
    for (cAsset* asset : file->mAssets)
    {
        ++asset->mChangeCount;
        asset->FreeData();
        asset->mBinaryState = 0;
        asset->mLoadState = kAssetLoadStale;
        FreeParseTree(asset->mParseNode);
        asset->mSource = kAssetSourceReferenced;
    }
    LoadAssetDataFile(file);
    // Entries may join the file while its assets are built: walk by index.
    for (size_t i = 0; i < file->mAssets.size(); ++i)
    {
        cAsset* asset = file->mAssets[i];
        ++asset->mChangeCount;
        if (!asset->mParseNode)
        {
            asset->mSource = kAssetSourceMissing;
            continue;
        }
        asset->FreeData();
        ReadTags(asset->mParseNode, asset->mTags);
        asset->mData = CreateRecordFromTree(asset->mParseNode, asset->mType);
        asset->mDataOwner = asset->mData ? kAssetDataRecord : kAssetDataNone;
        // Storing the current layout hash lets the next CheckFreshness accept the image written
        // below.
        asset->mTypeCrc = CurrentTypeCrc(asset->mType);
        asset->WriteBinary();
        FreeParseTree(asset->mParseNode);
    }
    file->mTypesVerified = false;
    SetNeedsSave();
}

void FreeAllAssetData()
{
    for (cAsset* asset : Assets())
    {
        asset->FreeData();
        FreeParseTree(asset->mParseNode);
    }
}

} // namespace AssetCatalog

// Several changes are reported as one: with 3 remembered and a count of 5, the first call returns
// true and stores 5, and the next returns false.
bool cAsset::HasChanged(int32_t& remembered) const
{
    if (remembered == mChangeCount)
        return false;
    remembered = mChangeCount;
    return true;
}

// Moves a missing asset back to referenced, so LoadData consults the files again; states above
// missing are kept.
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
