#pragma once
// The shift that centres a model about its reference point and, when its type asks for it,
// stands it on the ground; and the part queries and part-record edits the bake and export code
// needs (parent indices, the body lineage test, the lift test, parent-chain edits).
//
// Centring options (the model type's flag set):
//   0x1 drop to the ground (when the lowest point is at or above z = 0, shift z down by it),
//   0x2 / 0x4 / 0x8 centre along x / y / z,
//   0x10 use the position of the lowest body part (by y) instead of the volume centre,
//   0x20 only parts that themselves carry flag bit 7, 8 or 35 count in the volume centre.

#include <cstddef>
#include <cstdint>

class cEditorModel;
class cEditorModelData;
class cEditorRigblock;
class cPropertyList;
class cModelDescription;
class IResourceObject;

inline constexpr uint32_t kCentreDropToGround = 0x1;
inline constexpr uint32_t kCentreAlongX = 0x2;
inline constexpr uint32_t kCentreAlongY = 0x4;
inline constexpr uint32_t kCentreAlongZ = 0x8;
inline constexpr uint32_t kCentreOnMarkedPart = 0x10;
inline constexpr uint32_t kCentreOwnBodyPartsOnly = 0x20;

// The shift to add to every part of the model (zero for a null model or one without volume).
void ComputeCentringOffset(const cEditorModel* model, uint32_t options, float out[3]);
// The same with the model's own type flags.
void ComputeModelCentringOffset(const cEditorModel* model, float out[3]);

// The part-list properties the centring of model data reads.
inline constexpr uint32_t kCentreMarkedPartProperty = 0xAFFF3A14u;
inline constexpr uint32_t kCentreBodyPartBoolA = 0x0D8800EBu;
inline constexpr uint32_t kCentreBodyPartBoolB = 0x8E31D974u;
inline constexpr uint32_t kCentreGroundPartBool = 0x04A33896u;

// The same shift for model data: boxes[i] (min x, y, z, max x, y, z) is the box of block i;
// every block counts, the options come from the type list of the data's model type (none: the
// zero shift), and each block's part list (through the block data manager) marks the parts.
void ComputeDataCentringOffset(const float (*boxes)[6], size_t boxCount, const cEditorModelData* data, float out[3]);

// The index among the model's parts of the part's parent; -1 for a root, a parent outside the
// model or a null argument.
int32_t GetParentPartIndex(const cEditorModel* model, const cEditorRigblock* part);
// Flag bit 7, 8 or 35 on the part or any ancestor, however far up.
bool SelfOrAncestorHasFlagsNoLimit(const cEditorRigblock* part);
// With A the lowest box bottom among the parts with flag bit 7 or 45 and B the lowest among
// the others (each the float maximum without any): A - B > 0.2.
bool AreMarkedPartsRaised(cEditorRigblock* const* parts, size_t count);

// A node record: a parent index (-1 for none) and 16 bits not used here.
struct PartNodeRecord
{
    int16_t mParent = -1;
    uint16_t mUnused = 0;
};
static_assert(sizeof(PartNodeRecord) == 4);

// Rearranges indices[0, count) so that each node whose parent is parent comes first, followed
// at once by its own descendants, recursively; returns how many were placed. Each index is
// placed at most once, so a record that is its own ancestor ends the walk rather than looping.
int32_t OrderNodesDepthFirst(const PartNodeRecord* nodes, int32_t parent, int32_t* indices, int32_t count);

// Edits of part records: R has an integral mParent (-1 for none), a float mScale and a float
// mPosition[3]. Only records after a parent are taken as its children.

// Adds (dx, dy, dz) to the position of every descendant of record index.
template <class R>
void OffsetRecordDescendants(R* records, int32_t count, int32_t index, float dx, float dy, float dz)
{
    for (int32_t i = index + 1; i < count; ++i)
        if (int32_t(records[i].mParent) == index) {
            records[i].mPosition[0] += dx;
            records[i].mPosition[1] += dy;
            records[i].mPosition[2] += dz;
            OffsetRecordDescendants(records, count, i, dx, dy, dz);
        }
}

// Scales record index by factor and draws each child towards it by (1 - factor) of their
// difference, carrying the child's descendants along.
template <class R>
void ScaleRecordLink(R* records, int32_t count, int32_t index, float factor)
{
    if (index < 0 || index >= count)
        return;
    R& record = records[index];
    record.mScale *= factor;
    for (int32_t i = index + 1; i < count; ++i)
        if (int32_t(records[i].mParent) == index) {
            float move[3];
            for (int a = 0; a < 3; ++a) {
                move[a] = (record.mPosition[a] - records[i].mPosition[a]) * (1 - factor);
                records[i].mPosition[a] += move[a];
            }
            OffsetRecordDescendants(records, count, i, move[0], move[1], move[2]);
        }
}

// The instance of the template list a generated part list takes as its parent.
inline constexpr uint32_t kPartListTemplate = 0x4529F96Fu;

// The part list (instance, group) of the property manager: false with that list (one reference
// in out, when given) when the manager holds it. Otherwise a new list, parented on the template
// (kPartListTemplate, group), else (kPartListTemplate, group & 0xE0FFFFFF), else
// (kPartListTemplate, (group & 0xE0FF6200) | 0x6200), and registered under (instance, group)
// when one of them exists; true with the new list (one reference in out, when given).
bool GetOrCreatePartList(uint32_t instance, uint32_t group, cPropertyList** out);

// The skin of the model's parts built off-line into the description (held by a skin part made
// for the build): the fine build, then the model's header written into the description's.
// False without a model or when no record could be built.
bool BuildSkinForModel(const cEditorModel* model, cModelDescription* description);
// The same for a model resource: loaded into a model made for the build, its parts centred
// by the model's own offset, then built as above. False when the resource does not load.
bool BuildSkinFromModelResource(IResourceObject* resource, cModelDescription* description);
