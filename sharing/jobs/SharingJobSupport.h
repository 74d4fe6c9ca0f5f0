#pragma once
// What the shared-asset jobs share: the server content database, the record save that runs on
// a job thread, and the feed entry as the metadata record takes it. Main thread.

#include "sharing/feeds/Feed.h"
#include "sharing/metadata/AssetMetadata.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class IDatabase;
class IResourceObject;

// The App's server content database, or null.
IDatabase* GetServerContentDatabase();
// The record cache's class of the records the feeds bring (a retention list of the cache).
inline constexpr int32_t kSharedRecordCacheClass = 10;
// Gives the record the shared records' cache class (unless it has a class already; only the
// cache's own objects carry one), keeps it in the resource manager's cache and writes it into
// the database under the key (the record's own when null) on a job thread; the serialisation
// happens now. False when the record could not be serialised or there is no database.
bool QueueRecordSave(IResourceObject* record, IDatabase* database, const Zo::ResourceKey* key = nullptr);
// The entry as the metadata record reads it; an entry without author gets author id 0 (never
// the mark of the player's own creations).
cAssetFeedEntry ToAssetFeedEntry(const cFeedEntry& entry);
// The key's text as the console and the editor's load command write it ("0xGROUP!0xINSTANCE.0xTYPE").
std::string SharingKeyText(const Zo::ResourceKey& key);
