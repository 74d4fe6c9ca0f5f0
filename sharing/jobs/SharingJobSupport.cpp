#include "sharing/jobs/SharingJobSupport.h"

#include "sharing/jobs/SharingJobMessages.h"

#include "editor/model/LocalCatalogHooks.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceManager.h"

#include <cstdio>
#include <vector>

IDatabase* GetServerContentDatabase()
{
    return GetAppDatabase(kServerContentDatabase);
}

bool QueueRecordSave(IResourceObject* record, IDatabase* database, const Zo::ResourceKey* key)
{
    if (record == nullptr || database == nullptr) {
        return false;
    }
    if (ResourceManager* resources = ResourceManager::Get()) {
        resources->CacheResource(record, false);
    }
    return Resource::AsyncSave(record, database, nullptr, key);
}

cAssetFeedEntry ToAssetFeedEntry(const cFeedEntry& entry)
{
    cAssetFeedEntry out;
    out.mId = entry.mIdText;
    out.mUpdated = entry.mUpdated;
    out.mAuthorId = 0;
    if (entry.mAuthor != nullptr) {
        out.mAuthorName = entry.mAuthor->mName;
        out.mAuthorId = uint64_t(entry.mAuthor->mId);
    }
    out.mTitle = entry.mTitle;
    out.mSummary = entry.mSummary;
    out.mCategories = entry.mCategories;
    return out;
}

std::string SharingKeyText(const Zo::ResourceKey& key)
{
    char text[48];
    std::snprintf(text, sizeof text, "0x%08x!0x%08x.0x%08x", key.mGroup, key.mInstance, key.mType);
    return text;
}

void SendSharingKeyMessage(uint32_t id, const uint32_t* leading, uint32_t leadingCount, const Zo::ResourceKey& key)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (server == nullptr) {
        return;
    }
    auto* message = new OV::MessageBasicRC(id, leadingCount + 3);
    message->AddRef();
    for (uint32_t i = 0; i < leadingCount; ++i) {
        message->SetUInt32(i, leading[i]);
    }
    message->SetUInt32(leadingCount, key.mType);
    message->SetUInt32(leadingCount + 1, key.mGroup);
    message->SetUInt32(leadingCount + 2, key.mInstance);
    server->Send(id, message);
    message->Release();
}

Zo::ResourceKey ReadSharingKeySlots(const OV::MessageBasicRC& message, uint32_t first)
{
    const OV::MessageBasicRC& basic = message;
    if (basic.GetParamCount() < first + 3) {
        return {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    }
    Zo::ResourceKey key;
    key.mType = basic.GetUInt32(first);
    key.mGroup = basic.GetUInt32(first + 1);
    key.mInstance = basic.GetUInt32(first + 2);
    return key;
}
