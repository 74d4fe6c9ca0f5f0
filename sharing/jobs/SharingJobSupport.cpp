/*
 * Small steps between feed data and the server content database: finding the database, caching and
 * saving a record, copying a feed entry and spelling a key.
 */
#include "sharing/jobs/SharingJobSupport.h"

#include "editor/model/LocalCatalogHooks.h"

#include "app/kernel/ResourceCache.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/ResourceManager.h"

#include <cstdio>

IDatabase* GetServerContentDatabase()
{
    return GetAppDatabase(kServerContentDatabase);
}

bool QueueRecordSave(IResourceObject* record, IDatabase* database, const Zo::ResourceKey* key)
{
    if (record == nullptr || database == nullptr) {
        return false;
    }
    SetCachePolicy(kSharedRecordCacheClass, record);
    // Without a resource manager the record is only left out of the cache; the save still runs.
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
    // Three numbers of 10 characters, two separators and the end make 33, so 48 holds any key.
    // Type 0x2b978c46, group 0x40626200 and instance 0x7300 give 0x40626200!0x00007300.0x2b978c46.
    char text[48];
    std::snprintf(text, sizeof text, "0x%08x!0x%08x.0x%08x", key.mGroup, key.mInstance, key.mType);
    return text;
}
