/*
 * Sizes, lays out and restarts a box query that lives in one caller-supplied block. The layout
 * struct fixes the order of header, walk stack, volumes, results and work area;
 * GetResourceDescriptor and Create both use it, so they must be given the same capacities. Begin
 * must run before a query, after which AddResult fills the results array.
 */
#include "platform/src/collision/VolumeBBoxQuery.h"

#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/Volume.h"

#include <cstring>
#include <new>

namespace tz::collision {

namespace {

uint64_t Round16(uint64_t x) { return (x + 15) & ~uint64_t(15); }

struct BBoxQueryLayout
{
    // 64-bit offsets let a large capacity show as a size above UINT32_MAX instead of wrapping.
    // Entries of 128 and 96 bytes keep the volumes and results on 16-byte boundaries.
    uint64_t stack, volumes, results, work, size;
    BBoxQueryLayout(uint32_t a, uint32_t c)
    {
        stack = Round16(sizeof(VolumeBBoxQuery));
        volumes = stack + uint64_t(a) * 128;
        results = volumes + uint64_t(c) * sizeof(Volume);
        work = Round16(results + uint64_t(c) * sizeof(BBoxOverlap));
        size = work + VolumeBBoxQuery::WorkAreaSize();
    }
};

} // namespace

uint32_t VolumeBBoxQuery::WorkAreaSize() { return uint32_t(Round16(sizeof(KDTreeBBoxIterator))); }

bool VolumeBBoxQuery::GetResourceDescriptor(uint32_t a, uint32_t c, tz::core::MemoryRequirement* out)
{
    const BBoxQueryLayout l(a, c);
    *out = tz::core::MemoryRequirement{};
    if (l.size > UINT32_MAX)
        return false;
    out->kinds[tz::core::kMemoryMain] = {uint32_t(l.size), 16};
    return true;
}

VolumeBBoxQuery* VolumeBBoxQuery::Create(void* memory, uint32_t a, uint32_t c)
{
    const BBoxQueryLayout l(a, c);
    if (!memory || reinterpret_cast<uintptr_t>(memory) % 16 != 0 || l.size > UINT32_MAX)
        return nullptr;
    auto* base = static_cast<uint8_t*>(memory);
    std::memset(base, 0, sizeof(VolumeBBoxQuery));
    auto* q = new (memory) VolumeBBoxQuery;
    q->stack = base + l.stack;
    q->stackCapacity = a;
    q->volumes = reinterpret_cast<Volume*>(base + l.volumes);
    q->volumeCapacity = c;
    q->results = reinterpret_cast<BBoxOverlap*>(base + l.results);
    q->resultCapacity = c;
    q->workArea = base + l.work;
    return q;
}

void VolumeBBoxQuery::Begin(Volume* const* in, uint32_t n, const BBox& b)
{
    // Only the pointer is kept, so the input array must outlive the query. Buffers and capacities
    // stay as Create set them.
    inputs = in;
    numInputs = n;
    box = b;
    currentInput = 0;
    numResults = 0;
    numVolumes = 0;
    iterator = nullptr;
    tag = 0;
    tagBits = 0;
    stackState = 0;
    stackCount = 0;
    volumeState = 0;
}

int VolumeBBoxQuery::AddResult(VolumeBBoxQuery* q, Volume* primitive, const Matrix4* transform, const BBox& box,
                               uint32_t tag, uint8_t tagBits)
{
    if (q->numResults >= q->resultCapacity)
        return 0;
    BBoxOverlap& r = q->results[q->numResults++];
    r.primitive = primitive;
    if (transform) {
        r.transform = *transform;
        // Points into the record itself, so a copied result still refers to the slot it came from.
        r.transformPtr = &r.transform;
    } else {
        // The transform field keeps whatever the slot held before, so readers must go by
        // transformPtr.
        r.transformPtr = nullptr;
    }
    r.box = box;
    r.tag = tag;
    r.tagBits = tagBits;
    return 1;
}

} // namespace tz::collision
