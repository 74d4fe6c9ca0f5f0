/*
 * Turns an ordered array of models into the draw items and hardware-instancing batches of one
 * render pass. QueueItems filters items by material, view and occluders and counts them per
 * bucket; SortAndBatch turns those counts into start indices, sorts the items to match and folds
 * equal neighbours into batches. Both work on one caller-owned List, which must be cleared before
 * QueueItems because item and bucket counts only grow there. An item taken into a batch has its
 * item pointer set to null, which tells the drawing code to pass over it.
 */
#include "graphics/renderers/models/ModelDrawLists.h"

#include "graphics/core/materials/Material.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/resources/GameModelAsset.h"
#include "graphics/world/Frustum.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ModelDrawLists {

namespace {

// A batch is drawn with its first model's material values, so a model with values of its own
// cannot share one.
constexpr uint32_t kNeverInstanced =
    ModelRenderer::kFlagPrivateMaterials | ModelRenderer::kFlagNeverInstanced | ModelRenderer::kFlagHighlighted;

bool PassEnabled(const Materials::cMaterial* material, uint32_t pass)
{
    return pass < Materials::kMaterialStates && material->mPasses[pass].mEnabled != 0;
}

void WriteRecord(InstanceRecord& record, const cModel* model)
{
    std::memcpy(record.offsetScale, model->mTransform.mPosition, 12);
    record.offsetScale[3] = model->mTransform.mScale;
    std::memcpy(record.rotation, model->mQuaternion, 16);
}

// Counts of 3, 0, 2, 0, 1 give starts of 0, 3, 3, 5, 5; an empty bucket shares its start with the
// next one.
void PrefixSums(int32_t* start, const int32_t* counts)
{
    int32_t at = 0;
    for (uint32_t b = 0; b < kBuckets; ++b) {
        start[b] = at;
        at += counts[b];
    }
}

} // namespace

void List::Clear()
{
    drawnCount = itemCount = batchCount = 0;
    for (uint32_t b = 0; b < kBuckets; ++b)
        itemStart[b] = itemsInBucket[b] = batchStart[b] = batchesInBucket[b] = 0;
}

uint32_t BucketOf(const LevelModelMaterial& material)
{
    const uint32_t bucket = material.mFlags & 0xFF;
    return bucket < kBuckets ? bucket : kBuckets - 1;
}

bool QueuesInPass(const LevelModelMaterial& material, uint32_t pass)
{
    const Materials::cMaterial* table = material.mMaterial;
    if (!table)
        return false;
    // An item let in by pass 0 alone is refused again by DrawsInPass while pass 1 draws; it can
    // still be drawn from lists reused for pass 0.
    if (pass == 1)
        return PassEnabled(table, 1) || PassEnabled(table, 0);
    if (pass == 8)
        return (material.mFlags & kPass8Material) && PassEnabled(table, 8);
    return PassEnabled(table, pass);
}

bool DrawsInPass(const LevelModelMaterial& material, uint32_t pass)
{
    return material.mMaterial && (pass == 8 || PassEnabled(material.mMaterial, pass));
}

void QueueItems(List& list, cModel* const* models, uint32_t count, const View& view)
{
    list.drawnCount = 0;
    uint32_t stencil = kFirstStencil;
    // The limit is tested in all three loops, so the write to list.items below stays inside its
    // 1024 entries.
    for (uint32_t m = 0; m < count && uint32_t(list.itemCount) < kMostQueued; ++m) {
        cModel* model = models[m];
        const LevelModel* level = model->mResource ? model->mResource->mModel : nullptr;
        if (!level)
            continue;
        const Transform& t = model->mTransform;
        for (uint32_t g = 0; g < level->mGroupCount && uint32_t(list.itemCount) < kMostQueued; ++g) {
            const LevelModelGroup& group = level->mGroups[g];
            bool first = true;
            for (uint32_t i = 0; i < group.mItemCount && uint32_t(list.itemCount) < kMostQueued; ++i) {
                const LevelModelItem& item = group.mItems[i];
                if (!item.mMaterial || !QueuesInPass(*item.mMaterial, view.pass))
                    continue;
                // A box of 6 by 8 by 0 has a squared diagonal of 100, so at scale 1 its sphere
                // radius is 5.
                float centre[3], d2 = 0.0f;
                for (int c = 0; c < 3; ++c) {
                    centre[c] = 0.5f * (item.mBoxMin[c] + item.mBoxMax[c]);
                    const float e = item.mBoxMax[c] - item.mBoxMin[c];
                    d2 += e * e;
                }
                if (t.mFlags & Transform::kFlagRotation) {
                    // The centre is a row vector times the rotation; the result goes through
                    // turned because each component needs all three old ones.
                    float turned[3];
                    for (int c = 0; c < 3; ++c)
                        turned[c] = centre[0] * t.mRotation.Row(0)[c] + centre[1] * t.mRotation.Row(1)[c] +
                                    centre[2] * t.mRotation.Row(2)[c];
                    std::memcpy(centre, turned, sizeof centre);
                }
                for (int c = 0; c < 3; ++c)
                    centre[c] = centre[c] * t.mScale + t.mPosition[c];
                const float radius = 0.5f * std::sqrt(d2) * t.mScale;
                // The item's sphere must reach the frustum's: the radii are added before squaring.
                float gap2 = 0.0f;
                for (int c = 0; c < 3; ++c) {
                    const float e = centre[c] - view.sphere[c];
                    gap2 += e * e;
                }
                const float reach = view.sphere[3] + radius;
                if (reach * reach < gap2)
                    continue;
                if (view.frustum && (view.frustum->ClassifySphere(centre, radius, 0) & cFrustum::kOutsideBit))
                    continue;
                // Smaller items skip the box and occluder tests, so one hidden behind an occluder
                // is still queued.
                if (radius > kPreciseRadius) {
                    float lo[3], hi[3];
                    std::memcpy(lo, item.mBoxMin, 12);
                    std::memcpy(hi, item.mBoxMax, 12);
                    Transform::TransformBox(t, lo, hi);
                    if (view.frustum && (view.frustum->ClassifyBox(lo, hi, 0) & cFrustum::kOutsideBit))
                        continue;
                    bool hidden = false;
                    // Only a box wholly inside one occluder's volume is hidden; a box covered by
                    // two of them together stays.
                    for (uint32_t o = 0; o < view.occluderCount && !hidden; ++o)
                        hidden = view.occluders[o].ClassifyBox(lo, hi, 0) == cFrustum::kInside;
                    if (hidden)
                        continue;
                }
                if (first) {
                    if (uint32_t(list.drawnCount) < kMostDrawn)
                        list.drawn[list.drawnCount++] = model;
                    first = false;
                }
                list.items[list.itemCount++] = {model, &group, &item};
                // SortAndBatch sorts by the same BucketOf, so these counts match the sorted
                // ranges.
                ++list.itemsInBucket[BucketOf(*item.mMaterial)];
                // Values 5 to 254 are handed out; after that materials get 0, which
                // DrawStencilQuad takes as a normal draw.
                if ((item.mMaterial->mFlags & kStencilQuadMaterial) && stencil < kStencilLimit)
                    item.mMaterial->mStencil = stencil++;
                else
                    item.mMaterial->mStencil = 0;
            }
        }
    }
}

void SortAndBatch(List& list, uint32_t pass, InstanceRecord* records, uint32_t capacity)
{
    PrefixSums(list.itemStart, list.itemsInBucket);
    const bool pass8 = pass == 8;
    // std::less gives a total order even for pointers into different arrays, where plain <
    // promises none. Equal items become neighbours, and within them the unanimated models, whose
    // pointer is null, stand together.
    std::sort(list.items, list.items + list.itemCount, [pass8](const QueuedItem& a, const QueuedItem& b) {
        const uint32_t ba = BucketOf(*a.item->mMaterial), bb = BucketOf(*b.item->mMaterial);
        if (ba != bb)
            return ba < bb;
        if (a.item != b.item)
            return std::less<const LevelModelItem*>()(a.item, b.item);
        if (a.model->mAnimation != b.model->mAnimation)
            return std::less<const Animation*>()(a.model->mAnimation, b.model->mAnimation);
        if (pass8)
            return (a.model->mFlags & ModelRenderer::kFlagInvertedWinding) <
                   (b.model->mFlags & ModelRenderer::kFlagInvertedWinding);
        return false;
    });

    list.batchCount = 0;
    for (uint32_t b = 0; b < kBuckets; ++b)
        list.batchesInBucket[b] = 0;
    if (capacity > kMostInstances)
        capacity = kMostInstances;
    uint32_t written = 0;
    QueuedItem* remembered[kMostBatches];
    uint32_t rememberedCount = 0;
    bool full = !records;
    for (uint32_t b = 0; b < kBuckets && !full; ++b) {
        QueuedItem* candidate = nullptr;
        InstanceBatch* batch = nullptr;
        const int32_t end = list.itemStart[b] + list.itemsInBucket[b];
        for (int32_t i = list.itemStart[b]; i < end && !full; ++i) {
            QueuedItem& q = list.items[i];
            // Skipping leaves the candidate in place, so such a model in the middle of a run does
            // not split it.
            if (q.model->mAnimation || (q.model->mFlags & kNeverInstanced))
                continue;
            // The first item of a run is only noted; a batch opens at the second. For three equal
            // items the second writes records 0 and 1 and the third writes record 2, while a lone
            // item stays an ordinary draw.
            if (!candidate || q.item != candidate->item ||
                (pass8 && ((q.model->mFlags ^ candidate->model->mFlags) & ModelRenderer::kFlagInvertedWinding))) {
                candidate = &q;
                continue;
            }
            if (!batch || batch->item != candidate->item) {
                // A new batch needs two records at once. The subtraction cannot wrap, because the
                // loop ends as soon as written reaches capacity.
                if (uint32_t(list.batchCount) >= kMostBatches || capacity - written < 2) {
                    full = true;
                    break;
                }
                batch = &list.batches[list.batchCount++];
                *batch = {candidate->model, candidate->group, candidate->item, int32_t(written), 1};
                WriteRecord(records[written++], candidate->model);
                // The candidate's item is still compared with the items that follow, so it is set
                // to null only after the loops.
                remembered[rememberedCount++] = candidate;
                ++list.batchesInBucket[b];
            }
            WriteRecord(records[written++], q.model);
            ++batch->count;
            q.item = nullptr;
            // Items beyond this point keep their pointer and are drawn singly.
            if (written >= capacity)
                full = true;
        }
    }
    for (uint32_t i = 0; i < rememberedCount; ++i)
        remembered[i]->item = nullptr;
    PrefixSums(list.batchStart, list.batchesInBucket);
}

} // namespace ModelDrawLists
