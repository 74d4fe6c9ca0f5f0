#pragma once
// The per-frame lists of the model renderer: the draw items queued from the visible models
// (at most 1024, listed by material bucket), the models drawn, and the hardware-instancing
// batches folded from runs of one unanimated draw item, with their 32-byte instance records.
//
// Bucket: the low 8 bits of a level-model material's flags; values above 4 count in bucket 4.
// Material flags read here: 0x100 takes part in pass 8, 0x1000 stencil-quad material (its
// stencil value is written here), 0x2000 wants the model's time value.

#include <cstdint>

class cFrustum;
struct cModel;
struct LevelModelGroup;
struct LevelModelItem;
struct LevelModelMaterial;

namespace ModelDrawLists {

inline constexpr uint32_t kMostQueued = 1024;
inline constexpr uint32_t kMostDrawn = 1024;
inline constexpr uint32_t kMostBatches = 256;
inline constexpr uint32_t kMostInstances = 1024;
inline constexpr uint32_t kBuckets = 5;
inline constexpr uint32_t kPass8Material = 0x100;
inline constexpr uint32_t kStencilQuadMaterial = 0x1000;
inline constexpr uint32_t kTimeMaterial = 0x2000;
inline constexpr uint32_t kFirstStencil = 5;
inline constexpr uint32_t kStencilLimit = 255;
inline constexpr float kPreciseRadius = 20.0f;

struct QueuedItem
{
    cModel* model;
    const LevelModelGroup* group;
    const LevelModelItem* item; // null once taken into a batch
};

struct InstanceBatch
{
    cModel* model; // the first instance
    const LevelModelGroup* group;
    const LevelModelItem* item;
    int32_t first; // its first record in the instance buffer
    int32_t count;
};

// One vertex of "STRT4FT4F" on stream 1: offset and uniform scale, rotation quaternion.
struct InstanceRecord
{
    float offsetScale[4];
    float rotation[4];
};
static_assert(sizeof(InstanceRecord) == 32);

struct List
{
    cModel* drawn[kMostDrawn];
    int32_t drawnCount;
    QueuedItem items[kMostQueued];
    int32_t itemCount;
    InstanceBatch batches[kMostBatches];
    int32_t batchCount;
    int32_t itemStart[kBuckets], itemsInBucket[kBuckets];
    int32_t batchStart[kBuckets], batchesInBucket[kBuckets];

    // Every count and bucket table to 0.
    void Clear();
};

// What the queueing tests against: the render pass, the view frustum with its bounding
// sphere, and the occlusion frusta of the frame.
struct View
{
    uint32_t pass;
    const cFrustum* frustum;
    float sphere[4];
    const cFrustum* occluders;
    uint32_t occluderCount;
};

uint32_t BucketOf(const LevelModelMaterial& material);
// Whether a material's pass table lets it be queued in the pass (pass 1 also takes materials
// of pass 0; pass 8 only materials with flag 0x100).
bool QueuesInPass(const LevelModelMaterial& material, uint32_t pass);
// Whether its pass table draws it in the pass (pass 8: every queued one).
bool DrawsInPass(const LevelModelMaterial& material, uint32_t pass);

// Queues the draw items of the models, in the order given, that pass the pass filter and lie
// in the view and outside every occlusion frustum (the precise box test for items of a
// radius above 20); the drawn models are listed once per draw group that queued an item.
void QueueItems(List& list, cModel* const* models, uint32_t count, const View& view);

// Sorts the queued items (bucket, draw item, animation; in pass 8 the inverted winding last)
// and folds runs of one draw item of unanimated, instanceable models into batches whose
// records go to records (at most capacity). Null records (a failed lock): no batch.
void SortAndBatch(List& list, uint32_t pass, InstanceRecord* records, uint32_t capacity);

} // namespace ModelDrawLists
