/*
 * Turns a stored model into the skin record saved for it. BuildSkinRecord loads a temporary model,
 * sets up and centres its parts, has a temporary skin build part records from them, and passes the
 * result to CopyPartDataToSkinRecord. That function checks the sizes before its first write, then
 * lays the fields out at fixed byte offsets. The header is copied last, and the temporary objects
 * are released on success and failure alike.
 */
#include "editor/parts/SkinRecordBuild.h"

#include "editor/model/EditorModel.h"
#include "editor/model/EditorSkinBuild.h"
#include "editor/model/ModelDataConversion.h"
#include "editor/model/files/EditorModelData.h"
#include "editor/model/files/SkinMeshData.h"
#include "editor/model/placement/ModelPartOperations.h"
#include "editor/parts/ModelCentring.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinPartData.h"

#include <cstring>

namespace {

// What a skin mesh file holds at most.
constexpr size_t kMaxStoredParts = 256;
constexpr size_t kMaxStoredCapabilities = 4096;
constexpr size_t kMaxStoredDeforms = 1024;

// Packs the values four bytes apart: nine values from offset 48 fill bytes 48 to 83.
void SetFloats(SkinMeshPartRecord& out, uint32_t offset, const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        out.SetF32(offset + uint32_t(i) * 4, values[i]);
}

void StorePartRecord(const Skinner::SkinPartRecord& in, SkinMeshPartRecord& out)
{
    out.Clear();
    // The casts keep the low 16 bits, so -1 is stored as 0xFFFF and reads back as -1 through an
    // i16.
    out.SetU16(0, uint16_t(in.mIndex));
    out.SetU16(2, uint16_t(in.mJointIndex));
    out.SetU16(4, uint16_t(in.mParent));
    out.SetU16(6, uint16_t(in.mTwin));
    out.SetU16(8, in.mFlags);
    out.SetU8(10, in.mSequence);
    out.SetU8(11, in.mKind);
    out.SetU16(12, in.mCapabilityFirst);
    out.SetU16(14, in.mDeformFirst);
    out.SetU8(16, in.mCapabilityCount);
    out.SetU8(17, in.mDeformCount);
    SetFloats(out, 20, in.mBoxMin, 3);
    SetFloats(out, 32, in.mBoxMax, 3);
    out.SetF32(44, in.mScale);
    SetFloats(out, 48, in.mRotation, 9);
    SetFloats(out, 84, in.mPosition, 3);
    SetFloats(out, 96, in.mOrigin, 3);
    // Gathers five separate fields so that they land in this order at 108, 112, 116, 120 and 124;
    // reordering them changes the stored layout.
    const float measures[5] = {in.mScaleFraction, in.mLength, in.mPartValueA, in.mThickness, in.mChildThickness};
    SetFloats(out, 108, measures, 5);
    out.SetU32(128, in.mHandle);
    out.SetU32(132, in.mKeyGroup);
    out.SetU32(136, in.mKeyInstance);
    out.SetU32(144, in.mPartWordA);
    out.SetU32(148, in.mPartWordB);
}

// Fills 60 bytes: two words, the position from 8, the rotation from 20 and the scale at 56.
void StoreAttachPoint(const Skinner::SkinAttachPoint& in, SkinMeshListDRecord& out)
{
    out.Clear();
    out.SetI32(0, in.mRecord);
    out.SetU32(4, in.mInstance);
    for (uint32_t i = 0; i < 3; ++i)
        out.SetF32(8 + i * 4, in.mPosition[i]);
    for (uint32_t i = 0; i < 9; ++i)
        out.SetF32(20 + i * 4, in.mRotation[i]);
    out.SetF32(56, in.mScale);
}

} // namespace

bool CopyPartDataToSkinRecord(const Skinner::cSkinPartData& data, cSkinMeshData& record)
{
    const size_t deforms = data.mDeformIds.size();
    // Levels pair with codes, and values and weights with ids, by index, so unequal lengths are
    // refused. Testing this before any write is what leaves the record untouched on failure.
    if (data.mRecords.size() > kMaxStoredParts || data.mCapabilityCodes.size() > kMaxStoredCapabilities ||
        data.mCapabilityLevels.size() != data.mCapabilityCodes.size() || deforms > kMaxStoredDeforms ||
        data.mDeformValues.size() != deforms || data.mDeformWeights.size() != deforms)
        return false;
    record.mPartRecords.resize(data.mRecords.size());
    for (size_t i = 0; i < data.mRecords.size(); ++i)
        StorePartRecord(data.mRecords[i], record.mPartRecords[i]);
    // The lists keep their order, so the first-and-count fields in the part records still point at
    // the right entries.
    record.mListB.assign(data.mCapabilityCodes.begin(), data.mCapabilityCodes.end());
    record.mListBBytes.assign(data.mCapabilityLevels.begin(), data.mCapabilityLevels.end());
    record.mListC1.assign(data.mDeformIds.begin(), data.mDeformIds.end());
    record.mListC2.resize(deforms);
    record.mListC3.resize(deforms);
    for (size_t i = 0; i < deforms; ++i)
    {
        // Copies the four bytes as they stand, so no numeric conversion can alter the value.
        std::memcpy(&record.mListC2[i], &data.mDeformValues[i], 4);
        std::memcpy(&record.mListC3[i], &data.mDeformWeights[i], 4);
    }
    record.mValue = data.mDataFlags;
    record.mListD.resize(data.mAttachPoints.size());
    for (size_t i = 0; i < data.mAttachPoints.size(); ++i)
        StoreAttachPoint(data.mAttachPoints[i], record.mListD[i]);
    return true;
}

bool BuildSkinRecord(IResourceObject* modelResource, cSkinMeshData& record)
{
    const cEditorModelData* source = cEditorModelData::From(modelResource);
    if (!source)
        return false;
    auto* model = new cEditorModel;
    model->AddRef();
    bool built = LoadModelFromData(model, modelResource);
    if (built)
    {
        model->SetupRigblocks(nullptr, nullptr, true, false);
        float offset[3];
        ComputeModelCentringOffset(model, offset);
        // The parts have to be moved before BuildPartRecords runs, so that the records are made
        // from centred positions.
        OffsetParts(model, offset, false);
        auto* skin = new Skinner::cCreatureSkin;
        skin->AddRef();
        cSkinRigblockViews views;
        cEditorSkinBuildServices services;
        skin->SetBuildServices(&services);
        const std::vector<Skinner::ISkinRigblock*> parts = views.ViewsOf(model->GetRigblocks());
        // The order of the tests matters: the copy comes last, so the record is written only once
        // there are part records to store.
        built = skin->BuildPartRecords(parts.data(), int32_t(parts.size()), nullptr) && skin->mPartData &&
                !skin->mPartData->mRecords.empty() && CopyPartDataToSkinRecord(*skin->mPartData, record);
        if (built)
            record.mHeader = source->mHeader;
        // The services object is a local of this block, so the skin must drop its pointer before
        // that object goes away.
        skin->SetBuildServices(nullptr);
        skin->Release();
    }
    // Reached after a failed load as well, so the temporary model is given up on both paths.
    model->ReleaseRigblocks();
    model->Release();
    return built;
}
