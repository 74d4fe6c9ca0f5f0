#pragma once
// The operations the content-sharing client and the application shell call on the client's
// local catalog: closing it at the client's shutdown, storing its stamp, queueing and running
// its background save, and deleting a model record from the server content database.

#include "app/kernel/IJobManager.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class ILocalAssetCatalog;

// The package id of the server content database.
inline constexpr uint32_t kServerContentDatabase = 0x011AC19D;

// Closes the catalog before the client destroys it: clears its open flag, waits for a save
// job still queued or running (a queued one is called off and its save done here), saves on
// the calling thread when there are unsaved changes and stops the catalog's window-query
// registration. Always true.
bool CloseLocalCatalog(ILocalAssetCatalog& catalog);

// Stores the stamp under the catalog's lock; not a change (the next save writes it).
void SetLocalCatalogStamp(ILocalAssetCatalog& catalog, uint32_t stamp);

// The catalog's answer to a window query: with unsaved changes, queues a job that runs the
// save task, records it as the catalog's save job and sets the change count to 0. While the
// save job of an earlier query has not ended, nothing is queued and the changes stay counted.
// True when a job was queued.
bool QueueLocalCatalogSave(ILocalAssetCatalog& catalog);

// Deletes the record of key, or else of the key as a binary model record, when the first
// database that holds it is the server content database. True when a record was deleted.
bool DeleteServerRecord(const Zo::ResourceKey& key);

// The background save: saves the content-sharing client's local catalog; false when the client
// or its catalog is gone, or the save fails.
class cCatalogSaveTask final : public IJobRunnable
{
public:
    bool Run(cJob* job) override;
};

// The one save task of the run.
cCatalogSaveTask& GetCatalogSaveTask();
