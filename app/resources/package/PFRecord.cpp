/*
 * Keeps the package referenced until the record is detached or destroyed, and counts openings
 * without a lock, so that of several concurrent closes just one sees the step from 1 to 0.
 */
#include "app/resources/package/PFRecord.h"

#include "app/resources/package/DatabasePackedFile.h"

PFRecord::PFRecord(DatabasePackedFile* package, const Zo::ResourceKey& key, int32_t access)
    : mKey(key), mPackage(package), mAccess(access)
{
    mPackage->AddRef();
}

PFRecord::~PFRecord()
{
    if (mPackage)
        mPackage->Release();
}

IDatabase* PFRecord::GetDatabase()
{
    return mPackage;
}

bool PFRecord::Reopen()
{
    // Zero is final: a closed record is not reopened. A failed exchange reloads count, so the loop
    // tests the newer value.
    int32_t count = mOpenCount.load();
    while (count > 0)
        if (mOpenCount.compare_exchange_weak(count, count + 1))
            return true;
    return false;
}

bool PFRecord::Close()
{
    int32_t count = mOpenCount.load();
    do
    {
        if (count <= 0)
            return false;
    } while (!mOpenCount.compare_exchange_weak(count, count - 1));
    if (count == 1 && mAccess != 0 && mPackage)
        return mPackage->CloseRecord(this);
    return true;
}

void PFRecord::Detach()
{
    DetachResources();
    mAccess = 0;
    mOpenCount = 0;
    if (mPackage)
    {
        // Cleared before the release, so the destructor finds null and does not release twice.
        DatabasePackedFile* package = mPackage;
        mPackage = nullptr;
        package->Release();
    }
}
