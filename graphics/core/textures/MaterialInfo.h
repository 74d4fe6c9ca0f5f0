#pragma once
// Per-instance material values beside a compiled material: a list of shader-data entries
// (an id and its payload) written into the shader-data table before a draw, inside the
// draw's scope so that the table is restored afterwards. Model instances copy the lists of
// their model; the list owns its entries.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "graphics/core/textures/MITextureSet.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint16_t kShaderDataMaterialSelect = 690;

// One entry: the id and the payload pointer handed to the shader-data table.
class cMaterialInfoData
{
public:
    cMaterialInfoData(uint16_t id, uint16_t payloadSize) : mId(id), mPayloadSize(payloadSize) {}
    virtual ~cMaterialInfoData() = default;
    cMaterialInfoData(const cMaterialInfoData&) = delete;
    cMaterialInfoData& operator=(const cMaterialInfoData&) = delete;

    uint16_t mId;
    uint16_t mPayloadSize;
    const void* mPayload = nullptr;
};

// An entry carrying a copy of its payload bytes (custom parameters, material selection and
// any id read from a model).
class cMIDataBlock final : public cMaterialInfoData
{
public:
    cMIDataBlock(uint16_t id, uint16_t payloadSize, const void* payload);
    uint8_t* Bytes() { return mBytes.get(); }

private:
    std::unique_ptr<uint8_t[]> mBytes;
};

// The texture-set entry (id 525): owns the set and a use of each of its textures.
class cMITextureSetData final : public cMaterialInfoData
{
public:
    cMITextureSetData();
    ~cMITextureSetData() override;
    cMITextureSet mSet;
};

class cMaterialInfo : public Zo::RefCountTemplate<std::atomic<int32_t>>
{
public:
    cMaterialInfo() = default;
    ~cMaterialInfo() override;

    // The index of the first entry with the id, or -1.
    int32_t FindData(uint16_t id) const;
    // Takes ownership; the index of the appended entry.
    int32_t AddData(cMaterialInfoData* entry);
    // Deletes the first entry with the id (an only entry leaves the list empty); false when
    // there is none.
    bool RemoveData(uint16_t id);
    // Appends a clone of every source entry whose id is not present yet.
    void CopyMissingData(const std::vector<cMaterialInfoData*>& source);
    // A copy of the entry: null for id 512 (scalar arrays are not copied), a texture set with
    // its own uses for 525, a payload copy otherwise.
    static cMaterialInfoData* CloneData(const cMaterialInfoData& entry);
    // Writes every entry into the shader-data table (recorded in the open scope, if any),
    // equal values included.
    void ApplyShaderData() const;

    const std::vector<cMaterialInfoData*>& GetEntries() const { return mEntries; }

private:
    std::vector<cMaterialInfoData*> mEntries;
};
