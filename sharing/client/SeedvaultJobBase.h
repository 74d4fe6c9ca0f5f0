#pragma once
// The common part of the content-sharing client's own jobs: the shared intrusive count (the
// last Release destroys the job) and the pool the job class allocates from. Interface is the
// job interface the class implements (ISeedvaultJob, or ISeedvaultAssetJob for uploads).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "sharing/ISeedvaultClient.h"
#include "sharing/client/SeedvaultJobPool.h"

template <class T, class Interface = ISeedvaultJob>
class tSeedvaultJob : public Zo::tCounted<Interface, int32_t>, public tSeedvaultJobPool<T>
{
protected:
    tSeedvaultJob() = default;
    ~tSeedvaultJob() override = default;
};
