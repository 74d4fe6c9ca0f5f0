/*
 * Copies an editor model into a model data record and back, one block per part. Saving first
 * numbers the parts by list position, because a block stores its parent and twin as indexes, and
 * then fills fresh blocks. Loading checks the record before it touches the model, sets the header,
 * type flags and texts, and makes all the parts before linking them, so a block may name one that
 * comes later. Both directions share the same field offsets, so a field added to one needs its
 * counterpart in the other.
 */
#include "editor/model/ModelDataConversion.h"

#include "editor/model/EditorModel.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/ModelKinds.h"
#include "editor/model/handles/EditorDeformHandle.h"
#include "editor/parts/EditorRigblock.h"
#include "sharing/IAssetMetadata.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/assets/AssetLookups.h"
#include "app/resources/ResourceManager.h"

#include <algorithm>
#include <cmath>

using namespace ModelRecordField;

namespace {

// Floats lie four bytes apart from offset: element 2 of a position goes to offset + 8. The
// caller's count must match the field's width, since nothing here checks it.
void WriteVector(ModelBlockRecord& block, uint32_t offset, const float* v, int count)
{
    for (int i = 0; i < count; ++i)
        block.SetF32(offset + 4u * static_cast<uint32_t>(i), v[i]);
}

void ReadVector(const ModelBlockRecord& block, uint32_t offset, float* v, int count)
{
    for (int i = 0; i < count; ++i)
        v[i] = block.GetF32(offset + 4u * static_cast<uint32_t>(i));
}

// Arrays are flattened with fixed strides: 12 bytes for a skin colour of three floats, 16 for a
// row of four effect parameters. Skin colour 2, component 1 is at kSkinColor + 28. RecordToHeader
// must use the same arithmetic.
void HeaderToRecord(const ModelHeader& header, ModelHeaderRecord& record)
{
    record.SetU32(kModelType, header.mModelType);
    record.SetU32(kZCorpScore, header.mZCorpScore);
    for (uint32_t i = 0; i < 3; ++i)
    {
        record.SetU32(kSkinEffect + 4 * i, header.mSkinEffect[i]);
        record.SetU32(kSkinEffectSeed + 4 * i, header.mSkinEffectSeed[i]);
        for (uint32_t c = 0; c < 3; ++c)
            record.SetF32(kSkinColor + 12 * i + 4 * c, header.mSkinColor[i][c]);
    }
    record.SetU32(kMatEffectType, header.mMatEffectType);
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t c = 0; c < 4; ++c)
            record.SetF32(kMatEffectParams + 16 * i + 4 * c, header.mMatEffectParams[i][c]);
}

ModelHeader RecordToHeader(const ModelHeaderRecord& record)
{
    ModelHeader header;
    header.mModelType = record.GetU32(kModelType);
    header.mZCorpScore = record.GetU32(kZCorpScore);
    for (uint32_t i = 0; i < 3; ++i)
    {
        header.mSkinEffect[i] = record.GetU32(kSkinEffect + 4 * i);
        header.mSkinEffectSeed[i] = record.GetU32(kSkinEffectSeed + 4 * i);
        for (uint32_t c = 0; c < 3; ++c)
            header.mSkinColor[i][c] = record.GetF32(kSkinColor + 12 * i + 4 * c);
    }
    header.mMatEffectType = record.GetU32(kMatEffectType);
    for (uint32_t i = 0; i < 2; ++i)
        for (uint32_t c = 0; c < 4; ++c)
            header.mMatEffectParams[i][c] = record.GetF32(kMatEffectParams + 16 * i + 4 * c);
    return header;
}

// The index of a linked part when it is another part of the list at its saved index; else -1.
int32_t LinkIndex(const cEditorModel& model, const cEditorRigblock* part, const cEditorRigblock* linked)
{
    // A part linked to itself counts as unlinked, so no block is ever saved as its own parent or
    // twin.
    if (!linked || linked == part)
        return -1;
    // The saved index is only trusted when the list holds that very part there. A linked part that
    // is no longer in the model may still carry an old index, say 3, while slot 3 now holds
    // another part; the comparison turns that into -1 instead of a wrong link.
    const int32_t index = linked->mModelIndex;
    if (index < 0 || index >= model.GetRigblockCount() || model.GetRigblock(static_cast<uint32_t>(index)) != linked)
        return -1;
    return index;
}

// A count of 0 answers true, so a block without handles or paints passes whatever its unused slots
// hold.
bool AllFinite(const ModelBlockRecord& block, uint32_t offset, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(block.GetF32(offset + 4 * i)))
            return false;
    return true;
}

// Whether the record can become a model: links inside it, no parent loop, at most eight
// handles and paints, finite numbers.
bool IsLoadable(const cEditorModelData& data)
{
    const int32_t count = static_cast<int32_t>(data.mBlocks.size());
    for (const ModelBlockRecord& block : data.mBlocks)
    {
        // -1 means no link; otherwise the index must lie below the block count. With 3 blocks, -1
        // to 2 pass and 3 is refused. The walk below and the loader index with these values
        // without checking again.
        const int32_t parent = block.GetI32(kParentIndex);
        const int32_t twin = block.GetI32(kSymmetricIndex);
        if (parent < -1 || parent >= count || twin < -1 || twin >= count)
            return false;
        const uint32_t handles = block.GetU32(kHandleCount);
        const uint32_t paints = block.GetU32(kPaintCount);
        // Checked before the counts serve as lengths in the finite tests below, which would
        // otherwise read past the arrays. The loader's handle and paint loops also rely on this
        // limit.
        if (handles > kMaxHandles || paints > kMaxPaints)
            return false;
        if (!AllFinite(block, kScale, 1) || !AllFinite(block, kPosition, 3) || !AllFinite(block, kTriangleDirection, 3) ||
            !AllFinite(block, kTrianglePickOrigin, 3) || !AllFinite(block, kOrientation, 9) ||
            !AllFinite(block, kUserOrientation, 9) || !AllFinite(block, kMuscleScale, 2) ||
            !AllFinite(block, kHandleWeights, handles) || !AllFinite(block, kPaintColor1, 3 * paints) ||
            !AllFinite(block, kPaintColor2, 3 * paints))
            return false;
    }
    // A walk up from any block reaches a root within count steps unless the parents loop.
    for (int32_t start = 0; start < count; ++start)
    {
        // With 3 blocks in a chain, the walk visits at most three and leaves at -1. If block 0 has
        // parent 1 and block 1 has parent 0, it never meets -1, and the step counter stops it at
        // 4. A block that is its own parent is refused the same way.
        int32_t at = start;
        for (int32_t steps = 0; at != -1; ++steps)
        {
            if (steps > count)
                return false;
            at = data.mBlocks[static_cast<size_t>(at)].GetI32(kParentIndex);
        }
    }
    for (const float f : RecordToHeader(data.mHeader).mSkinColor[0])
        if (!std::isfinite(f))
            return false;
    return true;
}

// The metadata shares the record's instance and group and differs only in type. The caller owns
// the returned reference; null means no metadata, which the loader accepts.
IAssetMetadata* FindMetadata(const Zo::ResourceKey& recordKey)
{
    ResourceManager* manager = GetResourceManager();
    if (!manager)
        return nullptr;
    IResourceObject* object = nullptr;
    if (!manager->GetResource({recordKey.mInstance, kAssetMetadataType, recordKey.mGroup}, &object) || !object)
        return nullptr;
    auto* metadata = dynamic_cast<IAssetMetadata*>(object);
    // The resource answered for the key but is not metadata, so its reference is dropped here, as
    // the caller only sees null.
    if (!metadata)
        object->Release();
    return metadata;
}

} // namespace

// Keeps the list sorted by region, which the binary search depends on. With regions 1 and 4
// present, asking for 3 inserts a default paint between them. The reference points into the
// vector, so a later insertion can invalidate it.
RigblockPaint& FindOrAddPaint(tEditorVector<std::pair<int32_t, RigblockPaint>>& paints, int32_t region)
{
    auto found = std::lower_bound(paints.begin(), paints.end(), region,
                                  [](const auto& entry, int32_t key) { return entry.first < key; });
    if (found == paints.end() || found->first != region)
        found = paints.insert(found, {region, RigblockPaint{}});
    return found->second;
}

const char* ModelSaveStopText(eModelSaveStop stop)
{
    switch (stop)
    {
    case eModelSaveStop::kNone:
        return "the model was written";
    case eModelSaveStop::kNoModel:
        return "there is no model";
    case eModelSaveStop::kPartsNotSetUp:
        return "the model's parts are not all set up";
    case eModelSaveStop::kNotModelData:
        return "the resource is no model data record";
    }
    return "unknown step";
}

bool SaveModelToData(cEditorModel* model, IResourceObject* resource, eModelSaveStop* stop)
{
    // Tested in this order so that a null model is never dereferenced; the first failing condition
    // is the one reported. The record is written only after all of them pass, so a refused save
    // leaves it as it was.
    cEditorModelData* data = cEditorModelData::From(resource);
    // 1.
    const eModelSaveStop why = !model                    ? eModelSaveStop::kNoModel
                               : !model->mbRigblocksReady ? eModelSaveStop::kPartsNotSetUp
                               : !data                    ? eModelSaveStop::kNotModelData
                                                          : eModelSaveStop::kNone;
    // Written on success too, as kNone, so the caller need not preset it.
    if (stop)
        *stop = why;
    if (why != eModelSaveStop::kNone)
        return false;
    // 2.
    ModelHeader header;
    model->GetHeader(header);
    HeaderToRecord(header, data->mHeader);
    // 3.
    const uint32_t kind = GetModelKindForModelType(model->mModelType);
    // Models of these three kinds are saved with a paint count of 0, even when their parts hold
    // paints.
    const bool storePaints = kind != ModelKind::kCreature && kind != ModelKind::kCell && kind != ModelKind::kFlora;
    // 4.
    const int32_t count = model->GetRigblockCount();
    // Must finish for the whole list before any block is written: LinkIndex reads the index of
    // parents and twins that may come later in the list, and a stale one would lose the link.
    for (int32_t i = 0; i < count; ++i)
        model->GetRigblock(static_cast<uint32_t>(i))->mModelIndex = i;
    // 5.
    data->mBlocks.assign(static_cast<size_t>(count), ModelBlockRecord{});
    // 6.
    for (int32_t i = 0; i < count; ++i)
    {
        cEditorRigblock* part = model->GetRigblock(static_cast<uint32_t>(i));
        ModelBlockRecord& block = data->mBlocks[static_cast<size_t>(i)];
        block.SetU32(kBlockGroupId, part->mBlockGroupId);
        block.SetU32(kBlockInstanceId, part->mBlockInstanceId);
        // The two ids share one 64-bit field, the first in the low half: ids 1 and 2 are stored as
        // 0x0000000200000001. The cast comes before the shift because a 32-bit value cannot be
        // shifted by 32.
        block.SetU64(kAttributeId, uint64_t(part->mSavedIds[0]) | uint64_t(part->mSavedIds[1]) << 32);
        block.SetI32(kParentIndex, LinkIndex(*model, part, part->GetParent()));
        int32_t twin = LinkIndex(*model, part, part->GetTwin());
        // An asymmetric part stores its paired part in the twin field instead of its twin. The
        // flag byte tells the loader which of the two the index means.
        if (part->HasFlag(cEditorRigblock::kFlagAsymmetric))
        {
            block.SetU8(kAsymmetric, 1);
            twin = LinkIndex(*model, part, part->GetPaired());
        }
        block.SetI32(kSymmetricIndex, twin);
        block.SetF32(kScale, part->mScale);
        // A copy, so that putting a centre part (side 0) exactly on the mirror plane changes the
        // saved x only and not the part being edited.
        float position[3] = {part->mPosition[0], part->mPosition[1], part->mPosition[2]};
        if (model->GetMirrorEdits() && part->GetSide() == 0)
            position[0] = 0;
        WriteVector(block, kPosition, position, 3);
        WriteVector(block, kOrientation, part->mBaseOrientation.m, 9);
        WriteVector(block, kUserOrientation, part->mUserOrientation.m, 9);
        WriteVector(block, kTriangleDirection, part->mTriangleDirection, 3);
        WriteVector(block, kTrianglePickOrigin, part->mTrianglePickOrigin, 3);
        block.SetI32(kLimbType, part->mLimbType);
        if (part->HasFlag(cEditorRigblock::kFlagSegment))
            block.SetF32(kMuscleScale, part->mMuscleScale);
        if (part->HasFlag(cEditorRigblock::kFlagChainMember))
            block.SetF32(kBaseMuscleScale, part->mBaseMuscleScale);
        if (part->HasFlag(cEditorRigblock::kFlagSnapped))
            block.SetU8(kSnapped, 1);
        // With a model instance, the saved lists are refreshed from the live handles. Without one
        // they are written as they stand, so a part whose model is not there keeps the values it
        // was loaded with.
        if (part->mpModelInstance)
        {
            part->mSavedHandleWeights.clear();
            part->mSavedHandleChannels.clear();
            for (int32_t h = 0; h < static_cast<int32_t>(part->mDeformHandles.size()); ++h)
                if (const cEditorDeformHandle* handle = part->GetDeformHandle(h))
                {
                    part->mSavedHandleWeights.push_back(handle->mWeight);
                    part->mSavedHandleChannels.push_back(handle->mSpec.mChannelId);
                }
        }
        // The weights and channels are written in pairs, so the shorter list sets the count. The
        // cap keeps the block within what IsLoadable accepts; values past it are not stored.
        const uint32_t handles =
            static_cast<uint32_t>(std::min({part->mSavedHandleWeights.size(), part->mSavedHandleChannels.size(),
                                            size_t(kMaxHandles)}));
        for (uint32_t h = 0; h < handles; ++h)
        {
            block.SetF32(kHandleWeights + 4 * h, part->mSavedHandleWeights[h]);
            block.SetU32(kHandleChannels + 4 * h, part->mSavedHandleChannels[h]);
        }
        block.SetU32(kHandleCount, handles);
        uint32_t paints = 0;
        if (storePaints)
            for (const auto& [region, paint] : part->GetPaints())
            {
                // Further paints are dropped. The list is walked from its start, so the first
                // kMaxPaints entries are the ones kept.
                if (paints == kMaxPaints)
                    break;
                block.SetI32(kPaintRegions + 4 * paints, region);
                block.SetU32(kPaintIds + 4 * paints, paint.mPaintId);
                for (uint32_t c = 0; c < 3; ++c)
                {
                    block.SetF32(kPaintColor1 + 12 * paints + 4 * c, paint.mColor1[c]);
                    block.SetF32(kPaintColor2 + 12 * paints + 4 * c, paint.mColor2[c]);
                }
                ++paints;
            }
        block.SetU32(kPaintCount, paints);
    }
    // 7.
    data->SetResourceKey(model->mKey);
    return true;
}

bool LoadModelFromData(cEditorModel* model, IResourceObject* resource)
{
    const cEditorModelData* data = cEditorModelData::From(resource);
    // The whole record is judged before the model is changed, so one that is not loadable leaves
    // the existing parts and texts alone.
    if (!model || !data || !IsLoadable(*data))
        return false;
    // 1.
    if (!model->SetHeader(RecordToHeader(data->mHeader)))
        return false;
    // 2. The kind flags of the model type.
    model->SetTypeFlags(0);
    // The configuration list is found through the model's own type, so this follows SetHeader. The
    // flags were cleared first: without a type id, a list or the property, they stay 0.
    const int32_t listId = MapModelTypeId(model->mModelType);
    if (listId != -1)
        if (IPropertyManager* properties = GetPropertyManager())
        {
            cPropertyList* list = nullptr;
            if (properties->GetPropertyList(static_cast<uint32_t>(listId), kModelTypeConfigurationGroup, list) && list)
            {
                uint32_t flags = 0;
                int32_t signedFlags = 0;
                if (cPropertyList::GetUInt32(list, kModelTypeFlagsProperty, flags))
                    model->SetTypeFlags(flags);
                else if (cPropertyList::GetInt32(list, kModelTypeFlagsProperty, signedFlags))
                    model->SetTypeFlags(static_cast<uint32_t>(signedFlags));
                list->Release();
            }
        }
    // 3. Name and description.
    model->ClearTexts();
    const Zo::ResourceKey& key = data->GetResourceKey();
    if (IAssetMetadata* metadata = FindMetadata(key))
    {
        const char16_t* name = metadata->GetName();
        // An empty name is not set, which leaves the text as ClearTexts made it.
        if (name && *name)
            model->SetName(name);
        model->SetDescription(metadata->GetDescription());
        metadata->Release();
    }
    // 4. Fresh parts.
    model->ReleaseRigblocks();
    const size_t count = data->mBlocks.size();
    tEditorVector<cEditorRigblock*> parts;
    parts.reserve(count);
    // All parts are made before the next loop links any, so block 0 can name block 2 as its
    // parent. The reference taken here keeps each part alive until the model has it.
    for (size_t i = 0; i < count; ++i)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetModel(model);
        parts.push_back(part);
    }
    // 5, 6, 7.
    for (size_t i = 0; i < count; ++i)
    {
        const ModelBlockRecord& block = data->mBlocks[i];
        cEditorRigblock* part = parts[i];
        SetFlagSetBit(part->mFlags, cEditorRigblock::kFlagAsymmetric, block.GetU8(kAsymmetric) == 1 ? 1u : 0u);
        const int32_t twin = block.GetI32(kSymmetricIndex);
        if (twin != -1)
        {
            cEditorRigblock* other = parts[static_cast<size_t>(twin)];
            // An asymmetric part gets no twin, only a paired part; a symmetric one gets the same
            // part as both. An index naming the block itself links nothing.
            if (block.GetU8(kAsymmetric) == 1)
                part->SetTwin(nullptr);
            else if (other != part)
                part->SetTwin(other);
            if (other != part)
                part->SetPaired(other);
        }
        const int32_t parent = block.GetI32(kParentIndex);
        if (parent != -1)
            parts[static_cast<size_t>(parent)]->AddChild(part);
        part->mBlockGroupId = block.GetU32(kBlockGroupId);
        part->mBlockInstanceId = block.GetU32(kBlockInstanceId);
        const uint64_t ids = block.GetU64(kAttributeId);
        part->mSavedIds[0] = static_cast<uint32_t>(ids);
        part->mSavedIds[1] = static_cast<uint32_t>(ids >> 32);
        part->mScale = block.GetF32(kScale);
        ReadVector(block, kPosition, part->mPosition, 3);
        ReadVector(block, kOrientation, part->mBaseOrientation.m, 9);
        ReadVector(block, kUserOrientation, part->mUserOrientation.m, 9);
        ReadVector(block, kTriangleDirection, part->mTriangleDirection, 3);
        ReadVector(block, kTrianglePickOrigin, part->mTrianglePickOrigin, 3);
        part->mLimbType = block.GetI32(kLimbType);
        // The combined orientation is not stored. It is rebuilt from the two stored matrices, so
        // both must have been read by now, and the order of the product matters.
        part->mOrientation = part->mUserOrientation;
        part->mOrientation *= part->mBaseOrientation;
        part->mMuscleScale = block.GetF32(kMuscleScale);
        const float baseMuscle = block.GetF32(kBaseMuscleScale);
        // The saver writes this field only for chain members, so 0 stands for not stored and
        // becomes the neutral 1. A stored 0.5 is kept.
        part->mBaseMuscleScale = baseMuscle == 0.0f ? 1.0f : baseMuscle;
        SetFlagSetBit(part->mFlags, cEditorRigblock::kFlagSnapped, block.GetU8(kSnapped) == 1 ? 1u : 0u);
        const uint32_t handles = block.GetU32(kHandleCount);
        part->mSavedHandleWeights.clear();
        part->mSavedHandleChannels.clear();
        // These go to the saved lists, not to live handles. A save made before the part has a
        // model instance writes them back from there.
        for (uint32_t h = 0; h < handles; ++h)
        {
            part->mSavedHandleWeights.push_back(block.GetF32(kHandleWeights + 4 * h));
            part->mSavedHandleChannels.push_back(block.GetU32(kHandleChannels + 4 * h));
        }
        const uint32_t paints = block.GetU32(kPaintCount);
        for (uint32_t p = 0; p < paints; ++p)
        {
            RigblockPaint paint;
            paint.mPaintId = block.GetU32(kPaintIds + 4 * p);
            for (uint32_t c = 0; c < 3; ++c)
            {
                paint.mColor1[c] = block.GetF32(kPaintColor1 + 12 * p + 4 * c);
                paint.mColor2[c] = block.GetF32(kPaintColor2 + 12 * p + 4 * c);
            }
            // Goes through SetPaint with the stored region, so the blocks' paint order need not be
            // relied on here.
            part->SetPaint(paint, block.GetI32(kPaintRegions + 4 * p));
        }
    }
    // Parts join the model in block order, once their links and values are set. The creation
    // reference is then given up, leaving the part to the model.
    for (cEditorRigblock* part : parts)
    {
        model->AddRigblock(part);
        part->Release();
    }
    // 8.
    model->mKey = key;
    return true;
}
