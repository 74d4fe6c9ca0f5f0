#pragma once
// Saving a resource without waiting for compression and disk writes. The resource's factory
// serialises the object at once, on the calling thread, into an AsyncSave request that stands
// in for the destination record; compression (packages only) and the write then run as jobs.
// All save jobs are chained (each depends softly on the one before), so saves reach the disk
// in the order they were started and WaitForSaves waits for all of them.
//
// A compression or write failure is recorded, logged, and reported by the next WaitForSaves.
// Without a job manager the work runs at once on the calling thread.

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>
#include <functional>

class IDatabase;
class IResourceFactory;
class IResourceObject;
class cJob;

namespace Resource {

// The key defaults to the resource's own, the database to the resource manager's database for
// the key, the factory to the first for the key's type. The result is that of the
// serialisation; false for a null resource or when no database or factory is found.
bool AsyncSave(IResourceObject* resource, IDatabase* database = nullptr, IResourceFactory* factory = nullptr,
               const Zo::ResourceKey* key = nullptr);
// Makes the job depend softly on the last save job and become the last one.
void ChainSaveJob(cJob* job);
// Waits for every save started so far. False when a save failed since the previous call
// (the failures are counted once).
bool WaitForSaves();
// Calls done once every save started so far has ended, without waiting: from a main-thread
// job that waits (softly) on the last save job. At once when no save is in the chain, when
// there is no job manager or when no job can be had.
void AfterSaves(std::function<void()> done);
// The number of failed saves not yet reported by WaitForSaves.
uint32_t GetFailedSaveCount();
void InitSaveChain();
void ShutdownSaveChain();

} // namespace Resource
