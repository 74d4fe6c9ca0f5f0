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
// The number of callbacks AfterSaves handed to a job and not yet called.
uint32_t GetWaitingAfterSavesCount();
// On the main thread, before what the callbacks of AfterSaves use goes (at quit, where the
// main thread's queue stops without running what waits in it): waits for the saves and calls
// those callbacks here and now, in order; their jobs then find nothing to do. What they start
// is finished in a further round, up to rounds in all (a callback that starts a save and
// waits for it again each time cannot hold the caller for ever). Failed saves stay counted
// for WaitForSaves. Returns the number of callbacks still waiting.
uint32_t FinishAfterSaves(uint32_t rounds);
// The rounds of FinishAfterSaves at shutdown (the framework's and the bake manager's).
inline constexpr uint32_t kShutdownSaveRounds = 8;
void InitSaveChain();
void ShutdownSaveChain();

} // namespace Resource
