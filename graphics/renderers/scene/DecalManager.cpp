/*
 * Places decals through a DecalRenderer and keeps for each one a record of placement, colour and
 * spin that callers can edit. mPointers is a permutation of mRecords whose first mUsed entries are
 * in use, so taking and freeing only swap pointers and the records stay put. CreateRecord and
 * SubmitRecord work on a parallel array, matched by index, and go through AddDecal and
 * UpdateDecal. Edits reach the renderer only when a record is updated or submitted.
 */
#include "graphics/renderers/scene/DecalManager.h"

#include "graphics/core/maths/Matrix.h"
#include "graphics/renderers/scene/DecalRenderer.h"
#include "graphics/renderers/scene/SceneServices.h"
#include "simulator/core/GameSimulator.h"

#include <cstring>

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr uint64_t kNone = ~uint64_t(0);

} // namespace

DecalManager::DecalManager(DecalRenderer* renderer) : mRenderer(renderer)
{
    for (uint32_t i = 0; i < kMostDecals; ++i) {
        mPointers[i] = &mRecords[i];
        mRecords[i].poolIndex = i;
    }
}

void DecalManager::Shutdown()
{
    mRenderer = nullptr;
    // Freeing from the end makes Free swap each record with itself, so mPointers keeps its order.
    while (mUsed > 0) {
        mPointers[mUsed - 1]->decal = nullptr;
        Free(mPointers[mUsed - 1]);
    }
}

bool DecalManager::InUse(const DecalPlacement* record) const
{
    // The range test comes first because poolIndex may be read only from one of our own records. A
    // freed record is still in range, but its poolIndex is then at least mUsed.
    if (!record || record < mRecords || record >= mRecords + kMostDecals)
        return false;
    return record->poolIndex < mUsed && mPointers[record->poolIndex] == record;
}

// Swaps the record, which must be in use, with the last used entry and shrinks the used range.
// With three in use, freeing position 0 moves the pointer at 2 to 0 and parks the freed one at 2.
void DecalManager::Free(DecalPlacement* record)
{
    const uint32_t index = record->poolIndex;
    DecalPlacement* last = mPointers[mUsed - 1];
    mPointers[index] = last;
    last->poolIndex = index;
    mPointers[mUsed - 1] = record;
    record->poolIndex = mUsed - 1;
    --mUsed;
}

void DecalManager::DecalMatrix(float out[16], const Transform& placement, float spin)
{
    Transform turned;
    turned.Copy(placement);
    // Spin counts whole turns: 0.25 becomes about 1.571 radians.
    turned.RotateZ(spin * kTwoPi);
    Matrix4 m;
    turned.ToMatrix4(m);
    std::memcpy(out, m.m, sizeof m.m);
}

DecalPlacement* DecalManager::AddDecal(const DecalRequest& request, const Transform& placement, float spin)
{
    if (!mRenderer || mUsed == kMostDecals || request.reference == kNone)
        return nullptr;
    float matrix[16];
    DecalMatrix(matrix, placement, spin);
    const uint32_t first = uint32_t(request.reference);
    DecalRecord* decal = nullptr;
    SceneRender::cMaterialEntry entry;
    if (SceneRender::FindMaterialEntry(first, entry)) {
        decal = mRenderer->CreateDecal(matrix, first);
    } else {
        const uint32_t normal = request.normal == kNone ? 0u : uint32_t(request.normal);
        if (!SceneRender::FindTexture(first) || (normal && !SceneRender::FindTexture(normal)))
            return nullptr;
        decal = mRenderer->CreateTexturedDecal(matrix, first, normal, 0);
    }
    if (!decal)
        return nullptr;
    mRenderer->SetDecalLayer(decal, request.layer);
    // Taken only now, so the failures above have no entry to give back. The index is set aside
    // because the reset below clears poolIndex.
    DecalPlacement* record = mPointers[mUsed++];
    const uint32_t index = record->poolIndex;
    *record = DecalPlacement{};
    record->placement.Copy(placement);
    record->spin = spin;
    record->layer = request.layer;
    record->decal = decal;
    record->poolIndex = index;
    return record;
}

void DecalManager::UpdateDecal(DecalPlacement* record)
{
    if (!mRenderer || !InUse(record) || !record->decal)
        return;
    float matrix[16];
    DecalMatrix(matrix, record->placement, record->spin);
    // Not forced, so an unchanged matrix costs no new bounds.
    mRenderer->SetDecalMatrix(record->decal, matrix, false);
    mRenderer->SetDecalColour0(record->decal, record->colour);
    mRenderer->SetDecalColour1(record->decal, record->colour);
}

void DecalManager::RemoveDecal(DecalPlacement* record)
{
    if (!mRenderer || !InUse(record))
        return;
    mRenderer->ReleaseDecal(record->decal);
    record->decal = nullptr;
    Free(record);
}

DecalLayerRecord* DecalManager::CreateRecord(const DecalLayerRequest& layerRequest, const Transform& placement,
                                            float spin)
{
    DecalRequest request;
    request.reference = layerRequest.mKey;
    request.layer = int16_t(layerRequest.mType);
    DecalPlacement* record = AddDecal(request, placement, spin);
    if (!record)
        return nullptr;
    // Records never move within mRecords, so the offset of one also finds its layer record for as
    // long as it is in use.
    DecalLayerRecord& layer = mLayerRecords[record - mRecords];
    layer = DecalLayerRecord{};
    layer.mTransform.Copy(placement);
    layer.mSpin = spin;
    return &layer;
}

DecalPlacement* DecalManager::PlacementOf(DecalLayerRecord* record)
{
    if (!record || record < mLayerRecords || record >= mLayerRecords + kMostDecals)
        return nullptr;
    DecalPlacement* placement = &mRecords[record - mLayerRecords];
    return InUse(placement) ? placement : nullptr;
}

void DecalManager::SubmitRecord(DecalLayerRecord* record)
{
    DecalPlacement* placement = PlacementOf(record);
    if (!placement)
        return;
    placement->placement.Copy(record->mTransform);
    for (int k = 0; k < 3; ++k)
        placement->colour[k] = record->mColour[k];
    placement->colour[3] = (record->mFlags & DecalLayerRecord::kFlagVisible) ? record->mAlpha : 0.0f;
    placement->spin = record->mSpin;
    UpdateDecal(placement);
}

void DecalManager::RemoveRecord(DecalLayerRecord* record)
{
    if (DecalPlacement* placement = PlacementOf(record))
        RemoveDecal(placement);
}

void DecalManager::Update()
{
    if (!mRenderer)
        return;
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // The fades run in seconds: 20 ms becomes 0.02.
    if (simulator)
        mRenderer->TickDecalFades(float(simulator->GetFrameMs()) * 0.001f);
}
