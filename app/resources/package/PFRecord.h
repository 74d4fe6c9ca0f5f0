#pragma once
// PFRecord: what the read and write records of a package share: the reference count, the
// key, the owning package (which the record keeps referenced), the access mode and the open
// count (1 when handed out; the close that takes it to 0 hands the record back to the
// package).

#include "app/resources/IDatabase.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <atomic>

class DatabasePackedFile;

class PFRecord : public Zo::tCounted<IDatabaseRecord>
{
public:
    PFRecord(DatabasePackedFile* package, const Zo::ResourceKey& key, int32_t access);
    ~PFRecord() override;
    PFRecord(const PFRecord&) = delete;
    PFRecord& operator=(const PFRecord&) = delete;

    int32_t GetRefCount() override { return RefCount(); }
    const Zo::ResourceKey& GetKey() override { return mKey; }
    void SetKey(const Zo::ResourceKey& key) override { mKey = key; }
    IDatabase* GetDatabase() override;
    bool Reopen() override;
    bool Close() override;
    // Frees the record's own resources (DetachResources), drops the access mode, the open
    // count and the package.
    void Detach() override;

protected:
    virtual void DetachResources() = 0;

    Zo::ResourceKey mKey;
    DatabasePackedFile* mPackage;
    int32_t mAccess;
    std::atomic<int32_t> mOpenCount{1};
};
