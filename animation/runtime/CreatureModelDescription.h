#pragma once
// What the rig builder reads of a creature model: a view over the model's block records
// (152 bytes each, little-endian), its attachment records (60 bytes each), the capability and
// deform arrays that the records index into, its flags and nine floats; and the model code's
// table from model type ids to kind ids. The model code fills the view; the views' storage
// stays the model's and must outlive the build.
//
// Block record fields: +2 int16 bone number, +4 int16 parent record (-1 none), +6 int16 twin
// record, +8 uint16 flags (0x20 foot sound, 0x40 mouth sound, 0x100 left-handed, 0x200 not
// jigglable, 0x400 no attachments, 0x800 extra jiggly), +10 uint8 sub-mesh (0 none), +11 uint8
// kind (5: joint halfway to the parent's origin), +12 uint16 first capability, +14 uint16 first
// deform channel, +16 uint8 capability count, +17 uint8 deform count, +20 float[3] box minimum,
// +32 float[3] box maximum, +44 float scale, +48 float[9] x, y and z axes, +84 float[3] origin,
// +96 float[3] effects origin, +108 float value, +128 uint32 sound id, +132 uint32 prop group,
// +136 uint32 prop instance.
// Attachment record fields: +0 int32 block record, +4 uint32 id, +8 float[3] position offset,
// +20 float[9] axes, +56 float size.

#include <cstdint>
#include <span>

constexpr size_t kModelBlockRecordSize = 152;
constexpr size_t kModelAttachmentRecordSize = 60;

struct CreatureModelDescription
{
    uint32_t instanceId = 0;
    uint32_t groupId = 0;
    uint32_t modelTypeId = 0;
    float vectors[9] = {};
    uint32_t flags = 0; // bit 0: ignore gait
    std::span<const uint8_t> blockRecords;      // whole records
    std::span<const uint8_t> attachmentRecords; // whole records
    std::span<const uint32_t> capabilityIds;
    std::span<const uint8_t> capabilityLevels;
    std::span<const uint32_t> deformIds;
    std::span<const float> deformAmounts;
    std::span<const float> deformWeights;
};

// The model code's type-to-kind table: the kind id of a model type's three-letter kind code.
class IModelKindTable
{
public:
    virtual uint32_t GetModelKindForModelType(uint32_t modelTypeId) = 0;

protected:
    ~IModelKindTable() = default;
};

namespace detail {
inline IModelKindTable*& ModelKindTableSlot()
{
    static IModelKindTable* table = nullptr;
    return table;
}
} // namespace detail

// The installed table, or null while the model code is absent (every kind is then 0).
inline IModelKindTable* GetModelKindTable()
{
    return detail::ModelKindTableSlot();
}
inline void SetModelKindTable(IModelKindTable* table)
{
    detail::ModelKindTableSlot() = table;
}
