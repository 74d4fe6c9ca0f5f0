#pragma once
// The graphics core's small reference-counted holders: a list of distinct containers that a
// model keeps alive (filled from the dynamic materials it names), and an array of 160-byte
// records copied at construction (the attachments of a game model).

#include "graphics/core/materials/IMaterialContainer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class cTexture;
struct cMITextureSet;

namespace Materials {

class cMaterialManager;

class cResourceRefList
{
public:
    // The type ids the list answers to.
    static constexpr uint32_t kTypeIds[3] = {0x03699EE9u, 0xAE9CB0FAu, 0xEE3F516Eu};

    cResourceRefList() = default;
    int32_t AddRef();
    int32_t Release();
    // This list for one of its type ids, else null.
    void* Cast(uint32_t typeId);
    // Adds a reference to container and keeps it, unless the list holds it already.
    void AddUnique(IMaterialContainer* container);
    const std::vector<IMaterialContainer*>& GetItems() const { return mItems; }

private:
    ~cResourceRefList();
    std::atomic<int32_t> mRefCount{1};
    std::vector<IMaterialContainer*> mItems;
};

// For each material id, the container its state came from (dynamic materials) joins list,
// which is made on first need (the caller holds its reference).
void CollectMaterialRefs(cMaterialManager& materials, const uint32_t* ids, uint32_t count, cResourceRefList*& list);

// Every present texture of the texture sets, that the filter accepts (all without one),
// appended with a use added.
void CollectShaderDataTextures(const std::vector<const cMITextureSet*>& sets, std::vector<cTexture*>& out,
                               bool (*filter)(const cTexture*) = nullptr);

// An array of 160-byte records, 16-byte aligned, copied from the caller's at construction.
class cRecordArray
{
public:
    static constexpr uint32_t kRecordBytes = 160;
    cRecordArray(const void* records, uint32_t count);
    int32_t AddRef();
    int32_t Release();
    uint32_t GetCount() const { return mCount; }
    const uint8_t* GetRecord(uint32_t index) const;

private:
    ~cRecordArray() = default;
    struct alignas(16) cRecord
    {
        uint8_t mBytes[kRecordBytes];
    };
    std::atomic<int32_t> mRefCount{1};
    uint32_t mCount = 0;
    std::unique_ptr<cRecord[]> mRecords;
};

} // namespace Materials
