#include "web/api/WebApiInventoryReaders.h"

#include "app/kernel/AppServiceTables.h"
#include "sharing/ISeedvaultCatalog.h"
#include "sharing/ISeedvaultClient.h"
#include "web/InventoryReplies.h"
#include "web/api/WebApiMessages.h"
#include "web/api/WebApiReplyValues.h"
#include "web/api/WebApiXmlNode.h"

#include <vector>

namespace {

// The elements in the order the service's records are read.
void ReadPart(cWebPartRecord& part, cWebApiXmlNode& entry)
{
    part.mIsFlair = ReadWebApiSmallInteger(entry, "is_flair") != 0;
    part.mCost = ReadWebApiSmallInteger(entry, "cost");
    part.mCreatureId = ReadWebApiInteger(entry, "creature_id");
    part.mId = ReadWebApiInteger(entry, "id");
    part.mLevel = ReadWebApiSmallInteger(entry, "level");
    // Counted from 1 by the service; a missing element gives -1.
    part.mMarketStatus = static_cast<int32_t>(static_cast<uint32_t>(ReadWebApiSmallInteger(entry, "market_status")) - 1u);
    part.mPrefixAssetId = ReadWebApiSmallInteger(entry, "prefix_asset_id");
    part.mPrefixSecondaryAssetId = ReadWebApiSmallInteger(entry, "prefix_secondary_asset_id");
    part.mRarity = static_cast<int32_t>(static_cast<uint32_t>(ReadWebApiSmallInteger(entry, "rarity")) - 1u);
    part.mReferenceId = ReadWebApiInteger(entry, "reference_id");
    part.mRigblockAssetId = ReadWebApiSmallInteger(entry, "rigblock_asset_id");
    part.mStatus = ReadWebApiInteger(entry, "status");
    part.mSuffixAssetId = ReadWebApiSmallInteger(entry, "suffix_asset_id");
    part.mUsage = ReadWebApiSmallInteger(entry, "usage");
    part.mCreationDate = ReadWebApiInteger(entry, "creation_date");
}

ISeedvaultCatalog* Catalog()
{
    auto* client = static_cast<ISeedvaultClient*>(GetSeedvaultClient());
    return client != nullptr ? client->GetCatalog() : nullptr;
}

} // namespace

void ReadPartList(cWebApiXmlNode& root, int64_t accountId, int64_t creatureId)
{
    cWebPartListReply reply;
    reply.mOk = true;
    reply.mAccountId = accountId;
    reply.mCreatureId = creatureId;
    std::vector<cWebPartRecord> parts;
    cWebApiXmlNode& list = root.GetChild("response").GetChild("parts");
    parts.reserve(list.ChildCount());
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        ReadPart(parts.emplace_back(), list.ChildAt(i));
    }
    reply.mParts = &parts;
    SendWebApiRecord(kMsgPartListReceived, &reply);
}

void ReadPurchaseReply(cWebApiXmlNode& /*root*/)
{
    SendWebApiRecord(kMsgPartPurchased, nullptr);
}

void ReadCreatureUnlock(cWebApiXmlNode& root, int32_t templateId)
{
    cWebCreatureUnlockReply reply;
    reply.mOk = true;
    reply.mCreatureId = ReadWebApiInteger(root.GetChild("response"), "creature_id");
    reply.mTemplateId = templateId;
    SendWebApiRecord(kMsgCreatureUnlocked, &reply);
}

void ReadCreatureUpdate(cWebApiXmlNode& root, const cSeedvaultKey& key, uint64_t creatureId,
                        cWebCreatureUpdateReply& reply)
{
    ISeedvaultCatalog* catalog = Catalog();
    if (catalog == nullptr) {
        return;
    }
    const cSeedvaultKey metadataKey{key.mInstance, kSeedvaultAssetMetadataType, key.mGroup};
    ISeedvaultAssetMetadata* metadata = catalog->OpenAssetMetadata(metadataKey);
    if (metadata == nullptr) {
        // Nothing to keep the version in; the upload still ends.
        catalog->MarkUploaded(creatureId);
        return;
    }
    metadata->SetVersion(ReadWebApiSmallInteger(root.GetChild("response").GetChild("creature").GetChild("version")));
    metadata->Save();
    const uint64_t assetId = metadata->GetAssetId();
    catalog->MarkUploaded(creatureId);
    catalog->StoreAssetKey(assetId, key);
    catalog->RefreshAsset(assetId);
    reply.mOk = true;
    reply.mAssetId = static_cast<int64_t>(assetId);
    reply.mAssetValue = metadata->GetAssetValue();
    SendWebApiRecord(kMsgCreatureUpdated, &reply);
    metadata->Release();
}

void ReadSurveyList(cWebApiXmlNode& root)
{
    cWebSurveyListReply reply;
    reply.mOk = true;
    std::vector<cWebSurveyEntry> surveys;
    cWebApiXmlNode& list = root.GetChild("response").GetChild("surveys");
    for (size_t i = 0; i < list.ChildCount(); ++i) {
        cWebApiXmlNode& entry = list.ChildAt(i);
        cWebSurveyEntry& survey = surveys.emplace_back();
        survey.mId = ReadWebApiSmallInteger(entry, "id");
        survey.mTrigger1 = ReadWebApiSmallInteger(entry, "trigger1");
        survey.mTrigger2 = ReadWebApiSmallInteger(entry, "trigger2");
    }
    reply.mSurveys = &surveys;
    SendWebApiRecord(kMsgSurveyListReceived, &reply);
}
