// Fuzz target: bytes read as an asset metadata record. A record that reads with inline texts
// is written again and must read back to the same fields. A later feed entry whose id is the
// record's first feed id text, titled with the record's description, is merged: what it
// leaves must still be writable (the texts clipped).
#include "ModelFilesFuzzSupport.h"

#include "sharing/metadata/AssetMetadata.h"
#include "sharing/metadata/AssetMetadataFactory.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    FuzzStream in(data, size);
    FuzzHeld<cAssetMetadata> record;
    if (!ReadAssetMetadata(in.mStream, *record.mObject) || record->mTextSource != -1)
        return 0;
    FuzzStream out;
    if (!WriteAssetMetadata(out.mStream, *record.mObject))
        std::abort();
    FuzzStream again(out.Data(), out.Size());
    FuzzHeld<cAssetMetadata> back;
    if (!ReadAssetMetadata(again.mStream, *back.mObject) || back->mName != record->mName ||
        back->mDescription != record->mDescription || back->mTags != record->mTags ||
        back->mFeedIds != record->mFeedIds || back->mModelKey != record->mModelKey ||
        back->mbIsOwnCreation != record->mbIsOwnCreation)
        std::abort();
    if (!record->mFeedIds.empty()) {
        cAssetFeedEntry entry;
        entry.mId = record->mFeedIds[0];
        entry.mUpdated.SetSeconds(record->mCreated.GetSeconds() == INT64_MAX ? INT64_MAX
                                                                             : record->mCreated.GetSeconds() + 1);
        entry.mTitle = record->mDescription + record->mDescription;
        entry.mSummary = record->mDescription + record->mDescription;
        entry.mCategories = record->mTags;
        FuzzStream merged;
        if (record->MergeFeedEntry(entry, "fuzz") && !WriteAssetMetadata(merged.mStream, *record.mObject))
            std::abort();
    }
    return 0;
}
