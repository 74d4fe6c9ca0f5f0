#pragma once
// What the rig builder reads of a creature model: a view over the model's block records
// (152 bytes each, little-endian), its attachment records (60 bytes each), the capability and
// deform arrays that the records index into, its flags and nine floats; and the editor model's
// services: its table from model type ids to kind ids and its part-data requests. The model code fills the view; the views' storage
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

// A part-data request of the editor's block data manager: prepares the part data of a model
// before the model is created.
struct ModelPartDataRequest
{
    uint32_t requestId = 0x0609B763u;
    uint32_t option = 0; // 0 or 0x100
    uint32_t reserved = 0;
    uint32_t kind = 4;
};

struct ModelKey
{
    uint32_t instance = 0;
    uint32_t type = 0;
    uint32_t group = 0;
};

// What the creature animation runtime uses of the editor model: its type-to-kind table (the
// kind id of a model type's three-letter kind code) and its block data manager's part-data
// request.
class IEditorModelServices
{
public:
    virtual uint32_t GetModelKindForModelType(uint32_t modelTypeId) = 0;
    virtual void RequestPartData(const ModelKey& model, const ModelPartDataRequest& request) = 0;

protected:
    ~IEditorModelServices() = default;
};

namespace detail {
inline IEditorModelServices*& EditorModelServicesSlot()
{
    static IEditorModelServices* services = nullptr;
    return services;
}
} // namespace detail

// The installed services, or null while the editor model is absent (every kind is then 0).
inline IEditorModelServices* GetEditorModelServices()
{
    return detail::EditorModelServicesSlot();
}
// Installs services (null removes them); the caller keeps ownership.
inline void SetEditorModelServices(IEditorModelServices* services)
{
    detail::EditorModelServicesSlot() = services;
}
