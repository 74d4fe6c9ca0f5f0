// The rigid-part gather: the paint system's gather job appends the parts' own render meshes to
// the paint mesh one record per step, each with its texture coordinates moved into the chart
// rectangle reserved for the part, and tags the new positions and triangles with the part's
// region word.

#include "app/kernel/IJobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/AppLog.h"
#include "bake/IPartMeshSource.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/paint/PaintSystem.h"

namespace Skinner {

namespace {

constexpr uint16_t kRecordNoChart = 0x0001;
constexpr uint32_t kPropNoDistribute = 0x317A429D;

// Builds the region word by walking from the record up its parents, itself included, to the
// nearest torso and the nearest joint (torso or limb). Bits 8-15 hold the torso index; bits 16-23
// hold the record itself for a limb, else the joint. An index not found stays 0. Limb 5 under
// torso 2 gives 0x00050202; a non-limb part under that limb gives 0x00050204.
uint32_t RigidRegionWord(const std::vector<SkinPartRecord>& records, cPropertyList* props, size_t record)
{
    const bool limb = records[record].mKind == kPartKindLimb;
    uint32_t torso = 0, joint = 0;
    bool haveTorso = false, haveJoint = false;
    int32_t q = int32_t(record);
    // The guard ends the walk even if the parent links form a loop.
    for (size_t guard = 0; q >= 0 && size_t(q) < records.size() && guard <= records.size(); ++guard) {
        const uint8_t kind = records[size_t(q)].mKind;
        if (!haveTorso && kind == kPartKindTorso)
            torso = uint32_t(q), haveTorso = true;
        if (!haveJoint && (kind == kPartKindTorso || kind == kPartKindLimb))
            joint = uint32_t(q), haveJoint = true;
        if (haveTorso && haveJoint)
            break;
        q = records[size_t(q)].mParent;
    }
    uint32_t w = (torso & 0xFFu) << 8;
    if (limb)
        w |= 0x2u | (uint32_t(record) & 0xFFu) << 16;
    else
        w |= 0x4u | (joint & 0xFFu) << 16;
    bool excluded = false;
    if (props && cPropertyList::GetBool(props, kPropNoDistribute, excluded) && excluded)
        w |= 0x40u;
    return w;
}

} // namespace

// Handles one record per call and names itself as the continuation until GatherOne reports the
// end.
bool PaintSystem::GatherStep(cJob* job, void* system)
{
    auto* self = static_cast<PaintSystem*>(system);
    if (self->GatherOne())
        return true;
    job->SetContinuation(&PaintSystem::GatherStep, system);
    return true;
}

bool PaintSystem::GatherOne()
{
    const std::vector<SkinPartRecord>* records =
        mSourceSkin && mSourceSkin->mPartData ? &mSourceSkin->mPartData->mRecords : nullptr;
    if (!mPaintMesh || !records || !mWorkMesh) {
        FinishGather();
        return true;
    }
    size_t i = size_t(mGatherNext);
    while (i < records->size() && ((*records)[i].mFlags & kRecordNoChart))
        ++i;
    if (i >= records->size()) {
        FinishGather();
        return true;
    }
    // Charts are numbered over the unflagged records only, so the chart index is the count of
    // those before i. If record 1 of 0-2 is flagged, record 2 owns chart 1.
    size_t v = 0;
    for (size_t k = 0; k < i; ++k)
        if (!((*records)[k].mFlags & kRecordNoChart))
            ++v;

    cSkinMesh& work = *mWorkMesh;
    cSkinMesh& paint = *mPaintMesh;
    work.Clear();
    ++mGatherTried;
    if (mServices.mPartMeshes && mServices.mPartMeshes->AppendPartRenderMesh(*mSourceSkin, int32_t(i), work))
        work.BuildAdjacency();

    // V may lie in 0 to 1 or in -1 to 0, but not both. One negative v moves the whole part up by
    // 1: -0.25 becomes 0.75, while a 0.5 in the same part becomes 1.5 and rejects it.
    bool bad = false, shifted = false;
    for (const SkinVector2& uv : work.mUvs) {
        if (uv.x < 0.0f || uv.x > 1.0f || uv.y < -1.0f || uv.y > 1.0f)
            bad = true;
        if (uv.y < 0.0f)
            shifted = true;
    }
    if (shifted && !bad)
        for (SkinVector2& uv : work.mUvs) {
            uv.y += 1.0f;
            if (uv.y < 0.0f || uv.y > 1.0f)
                bad = true;
        }
    float rect[4] = {0, 0, 1, 1};
    // Without corner coordinates the part fails the test below and is not appended, yet the gather
    // still moves on to the next record.
    if (bad)
        work.mCornerUv.clear();
    else {
        GetPartRectangle(int32_t(i), rect);
        for (SkinVector2& uv : work.mUvs) {
            // Maps 0 to 1 onto the rectangle: with u from 0.2 to 0.6, 0.5 lands at 0.4.
            uv.x = rect[0] + (rect[2] - rect[0]) * uv.x;
            uv.y = rect[1] + (rect[3] - rect[1]) * uv.y;
        }
    }

    const uint32_t w = RigidRegionWord(*records, GetPartProperties(int32_t(i)), i);
    // A part whose chart was never built (a skin without charts) has nowhere to go.
    if (!work.mCornerPosition.empty() && !work.mCornerUv.empty() &&
        work.mCornerUv.size() == work.mCornerPosition.size() && v < paint.mCharts.size() && paint.mCharts[v]) {
        work.mPositionAttributes.assign(work.mPositions.size(), w);
        const int32_t firstTriangle = paint.TriangleCount();
        // The per-triangle and per-position arrays may be shorter than the mesh. Padding them with
        // 0 before the append keeps the new part's entries in line with its own indices.
        paint.mTriangleChart.resize(size_t(firstTriangle), 0);
        paint.mTriangleRegions.resize(size_t(firstTriangle), 0);
        paint.mPositionAttributes.resize(paint.mPositions.size(), 0);
        paint.Append(work);
        const int32_t lastTriangle = paint.TriangleCount();
        cSkinChart& chart = *paint.mCharts[v];
        ++mGatheredParts;
        chart.mTriangles.clear();
        // Cut back to the old triangle count, so the loop pushes exactly one entry per new
        // triangle whatever the append did to these arrays.
        paint.mTriangleChart.resize(size_t(firstTriangle));
        paint.mTriangleRegions.resize(size_t(firstTriangle));
        for (int32_t t = firstTriangle; t < lastTriangle; ++t) {
            chart.mTriangles.push_back(t);
            // The chart index is stored as its complement, which is negative: chart 0 becomes -1
            // and chart 3 becomes -4. Applying ~ again gives the index back.
            paint.mTriangleChart.push_back(~int32_t(v));
            paint.mTriangleRegions.push_back(w);
        }
    }
    work.Clear();
    // Steps past the flagged records and this one, gathered or not, so no record is tried twice.
    mGatherNext = int32_t(i + 1);
    return false;
}

void PaintSystem::FinishGather()
{
    if (!mPaintMesh) {
        mCornerMap.clear();
        return;
    }
    mPaintMesh->UpdateBounds();
    if (mServices.mPartMeshes)
        AppLog("paint: %d of %d rigid parts gathered from their models, %d triangles to paint", mGatheredParts,
               mGatherTried, mPaintMesh->TriangleCount());
    // Maps each position to a corner that uses it, -1 if none does. Later corners overwrite
    // earlier ones, so the last one wins. Built here because the appended parts add positions and
    // corners.
    mCornerMap.assign(mPaintMesh->mPositions.size(), -1);
    for (size_t j = 0; j < mPaintMesh->mCornerPosition.size(); ++j) {
        const uint32_t p = mPaintMesh->mCornerPosition[j];
        if (p < mCornerMap.size())
            mCornerMap[p] = int32_t(j);
    }
}

} // namespace Skinner
