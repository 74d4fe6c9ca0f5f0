#pragma once
// The common part of the content-sharing client's own jobs: the intrusive count (the last
// Release destroys the job) and the pool the job class allocates from. Interface is the job
// interface the class implements (ISeedvaultJob, or ISeedvaultAssetJob for uploads).

#include "sharing/ISeedvaultClient.h"
#include "sharing/client/SeedvaultJobPool.h"

template <class T, class Interface = ISeedvaultJob>
class tSeedvaultJob : public Interface, public tSeedvaultJobPool<T>
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override
    {
        const int32_t count = --mRefCount;
        if (count <= 0) {
            delete static_cast<T*>(this);
            return 0;
        }
        return count;
    }
    int32_t GetRefCount() const { return mRefCount; }

protected:
    tSeedvaultJob() = default;
    ~tSeedvaultJob() override = default;

private:
    int32_t mRefCount = 0;
};
