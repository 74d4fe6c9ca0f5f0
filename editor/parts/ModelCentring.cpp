/*
 * Works out the shift that centres a model and sets it on the ground, from live parts or from
 * stored block records, and applies it when a skin is built from a model resource. Both paths
 * reduce a part to a box, a position and three flags, pass these to CentringSums::Add, and call
 * Finish once after the last part. The other functions answer questions about part order and
 * lineage, or find and make part lists.
 */
#include "editor/parts/ModelCentring.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "bake/IBlockDataManager.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/model/EditorSkinBuild.h"
#include "editor/model/EditorSkinPart.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/EditorRigblock.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The bit that makes a live part a grounded one for CentringSums::Add; the markedPart argument
// there comes from kFlagBody instead.
constexpr int kFlagMarked = 45;

bool OwnBodyFlags(const cEditorRigblock* part)
{
    return part->HasFlag(cEditorRigblock::kFlagBody) || part->HasFlag(8) || part->HasFlag(cEditorRigblock::kFlagRoot);
}

void Zero(float out[3])
{
    out[0] = out[1] = out[2] = 0;
}

// The sums both centrings gather, part by part: the volume-weighted centres of the parts that
// count (or the lowest marked part's place alone), and the lowest bottom of all parts and of the
// grounded ones.
struct CentringSums
{
    float mVolume = 0;
    float mSum[3] = {0, 0, 0};
    float mLowest = FLT_MAX;
    float mLowestGrounded = FLT_MAX;
    bool mbGrounded = false;
    float mLowestY = FLT_MAX;

    void Add(uint32_t options, const float min[3], const float max[3], const float position[3], bool markedPart,
             bool counted, bool grounded)
    {
        if (options & kCentreOnMarkedPart) {
            // Strictly lower, so of two marked parts at the same y the first one met is kept. The
            // volume of 1 lets Finish divide by it and get the position back unchanged.
            if (markedPart && position[1] < mLowestY) {
                mLowestY = position[1];
                std::copy(position, position + 3, mSum);
                mVolume = 1;
            }
        } else if (counted) {
            // The box volume is the weight, so a flat box adds nothing. Boxes of volume 6 and 2
            // with centres at x 1 and 5 sum to 16 over a volume of 8, which is a centre of 2 and a
            // shift of -2.
            const float weight =
                std::fabs(max[0] - min[0]) * std::fabs(max[1] - min[1]) * std::fabs(max[2] - min[2]);
            for (int a = 0; a < 3; ++a)
                mSum[a] += (min[a] + max[a]) * 0.5f * weight;
            mVolume += weight;
        }
        // Runs whatever the options and the counted flag say, so a part left out of the centre can
        // still set the ground.
        mLowest = std::min(mLowest, min[2]);
        if (grounded) {
            mbGrounded = true;
            mLowestGrounded = std::min(mLowestGrounded, min[2]);
        }
    }

    // The offset: the marked part's place alone, or the centre along the axes the options name,
    // and the drop to the ground.
    void Finish(uint32_t options, float out[3]) const
    {
        // No volume leaves out as the caller zeroed it, without even the ground drop; the negated
        // test also catches a NaN volume.
        if (!(mVolume > 0))
            return;
        const float ground = mbGrounded ? mLowestGrounded : mLowest;
        float shift[3];
        for (int a = 0; a < 3; ++a)
            shift[a] = -mSum[a] / mVolume;
        // Returns before the ground and axis options, which therefore have no effect together with
        // this one.
        if (options & kCentreOnMarkedPart) {
            std::copy(shift, shift + 3, out);
            return;
        }
        if ((options & kCentreDropToGround) && ground >= 0)
            out[2] -= ground;
        if (options & kCentreAlongX)
            out[0] += shift[0];
        if (options & kCentreAlongY)
            out[1] += shift[1];
        if (options & kCentreAlongZ)
            out[2] += shift[2];
    }
};

} // namespace

void ComputeCentringOffset(const cEditorModel* model, uint32_t options, float out[3])
{
    Zero(out);
    if (!model)
        return;
    CentringSums sums;
    for (const cEditorRigblock* part : model->GetRigblocks()) {
        // A part without the flags in its lineage is dropped here altogether, so it affects
        // neither the centre nor the ground.
        if (!part || !SelfOrAncestorHasFlagsNoLimit(part))
            continue;
        const PartBox box = part->GetBoundingBox(0, false, false);
        sums.Add(options, box.mMin, box.mMax, part->mPosition, part->HasFlag(cEditorRigblock::kFlagBody),
                 !(options & kCentreOwnBodyPartsOnly) || OwnBodyFlags(part), part->HasFlag(kFlagMarked));
    }
    sums.Finish(options, out);
}

void ComputeDataCentringOffset(const float (*boxes)[6], size_t boxCount, const cEditorModelData* data, float out[3])
{
    Zero(out);
    if (!data || !boxes)
        return;
    const int32_t typeList = MapModelTypeId(data->mHeader.GetU32(ModelRecordField::kModelType));
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (typeList == -1 || !properties || !properties->GetPropertyList(uint32_t(typeList), kModelTypeConfigurationGroup, list) ||
        !list)
        return;
    // Stays 0 when the list lacks the property, and Finish then adds nothing to the zero shift.
    uint32_t options = 0;
    cPropertyList::GetUInt32(list, kModelTypeFlagsProperty, options);
    list->Release();

    IBlockDataManager* blocks = GetBlockDataManager();
    CentringSums sums;
    const size_t count = std::min(boxCount, data->mBlocks.size());
    for (size_t i = 0; i < count; ++i) {
        const ModelBlockRecord& block = data->mBlocks[i];
        const float* box = boxes[i];
        cPropertyList* part = blocks ? blocks->FindPartList(block.GetU32(ModelRecordField::kBlockInstanceId),
                                                            block.GetU32(ModelRecordField::kBlockGroupId))
                                     : nullptr;
        const bool markedPart = part && part->HasProperty(kCentreMarkedPartProperty);
        bool bodyA = false, bodyB = false, ground = false;
        cPropertyList::GetBool(part, kCentreBodyPartBoolA, bodyA);
        cPropertyList::GetBool(part, kCentreBodyPartBoolB, bodyB);
        cPropertyList::GetBool(part, kCentreGroundPartBool, ground);
        if (part)
            part->Release();
        float position[3];
        for (int a = 0; a < 3; ++a)
            position[a] = block.GetF32(ModelRecordField::kPosition + 4 * uint32_t(a));
        sums.Add(options, box, box + 3, position, markedPart,
                 !(options & kCentreOwnBodyPartsOnly) || markedPart || bodyA || bodyB, ground);
    }
    sums.Finish(options, out);
}

void ComputeModelCentringOffset(const cEditorModel* model, float out[3])
{
    ComputeCentringOffset(model, model ? model->GetTypeFlags() : 0, out);
}

int32_t GetParentPartIndex(const cEditorModel* model, const cEditorRigblock* part)
{
    if (!model || !part || !part->GetParent())
        return -1;
    const auto& parts = model->GetRigblocks();
    const auto it = std::find(parts.begin(), parts.end(), part->GetParent());
    return it == parts.end() ? -1 : int32_t(it - parts.begin());
}

bool SelfOrAncestorHasFlagsNoLimit(const cEditorRigblock* part)
{
    for (const cEditorRigblock* walk = part; walk; walk = walk->GetParent())
        if (OwnBodyFlags(walk))
            return true;
    return false;
}

bool AreMarkedPartsRaised(cEditorRigblock* const* parts, size_t count)
{
    float marked = FLT_MAX;
    float others = FLT_MAX;
    if (!parts)
        return false;
    for (size_t i = 0; i < count; ++i) {
        const cEditorRigblock* part = parts[i];
        if (!part)
            continue;
        const float bottom = part->GetBoundingBox(0, false, false).mMin[2];
        if (part->HasFlag(cEditorRigblock::kFlagBody) || part->HasFlag(kFlagMarked))
            marked = std::min(marked, bottom);
        else
            others = std::min(others, bottom);
    }
    // Marked parts at 0.5 and others at 0.1 give 0.4, which counts as raised. With others but no
    // marked part the difference is huge and the answer is true; with only marked parts it is
    // hugely negative, and with no parts it is 0, both false.
    return marked - others > 0.2f;
}

// With parents -1, 0, -1, 1 for nodes 0 to 3 and indices 0, 1, 2, 3, a call for parent -1 places
// 0, then its child 1, then 3 under 1, and last 2, which gives 0, 1, 3, 2 and returns 4.
int32_t OrderNodesDepthFirst(const PartNodeRecord* nodes, int32_t parent, int32_t* indices, int32_t count)
{
    if (!nodes || !indices || count <= 0)
        return 0;
    // Each placement moves one index in front of the unplaced rest, and a node's descendants are
    // looked for only among the indices not placed yet.
    int32_t placed = 0;
    int32_t scan = 0;
    while (scan < count) {
        if (int32_t(nodes[indices[scan]].mParent) != parent) {
            ++scan;
            continue;
        }
        std::swap(indices[placed], indices[scan]);
        const int32_t node = indices[placed];
        ++placed;
        placed += OrderNodesDepthFirst(nodes, node, indices + placed, count - placed);
        // The recursive call may have swapped the indices it did not place, so the scan starts
        // over at the first unplaced one.
        scan = placed;
    }
    return placed;
}

bool GetOrCreatePartList(uint32_t instance, uint32_t group, cPropertyList** out)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (properties && properties->GetPropertyList(instance, group, list) && list) {
        if (out)
            *out = list;
        else
            list->Release();
        return false;
    }
    list = new cPropertyList;
    list->AddRef();
    cPropertyList* parent = nullptr;
    // Group 0x1F123456 is tried as it is, then as 0x00123456, then as 0x00126200; the first
    // template found ends the search.
    for (uint32_t templateGroup : {group, group & 0xE0FFFFFFu, (group & 0xE0FF6200u) | 0x6200u})
        if (properties && properties->GetPropertyList(kPartListTemplate, templateGroup, parent) && parent)
            break;
    // Without a template the list is not registered here, so a later call for the same key makes
    // another one.
    if (parent) {
        list->SetParent(parent);
        parent->Release();
        properties->AddPropertyList(list, instance, group);
    }
    if (out)
        *out = list;
    else
        list->Release();
    return true;
}

bool BuildSkinForModel(const cEditorModel* model, cModelDescription* description)
{
    if (!model)
        return false;
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    skin->SetDescription(description);
    const bool built = BuildEditorSkin(skin, model->GetRigblocks(), false);
    ModelHeader header;
    // The header is passed on even when the build failed; the return value speaks for the build
    // alone.
    if (model->GetHeader(header))
        skin->SetModelHeader(header);
    skin->Release();
    return built;
}

bool BuildSkinFromModelResource(IResourceObject* resource, cModelDescription* description)
{
    auto* model = new cEditorModel;
    model->AddRef();
    bool built = resource && LoadModelFromData(model, resource);
    if (built) {
        float offset[3];
        // The offset is measured on the loaded parts, so it has to follow the load and precede the
        // skin build, which reads the moved parts.
        ComputeModelCentringOffset(model, offset);
        OffsetParts(model, offset, false);
        built = BuildSkinForModel(model, description);
    }
    model->ReleaseRigblocks();
    model->Release();
    return built;
}
