/*
 * Prepares the single memory block of a segment query and resets it between queries. Create carves
 * the block into header, walk stack, instance stack, volumes, results and iterator work area at
 * the offsets from LineQueryLayout, the same sums by which GetResourceDescriptor sizes it. Reset
 * then supplies the inputs and the segment, and must run before a walk.
 */
#include "platform/src/collision/VolumeLineQuery.h"

#include "platform/src/collision/KDTreeIterator.h"
#include "platform/src/collision/Volume.h"

#include <cstring>
#include <new>

namespace tz::collision {

namespace {

uint64_t Round16(uint64_t x) { return (x + 15) & ~uint64_t(15); }

struct LineQueryLayout
{
    uint64_t stack, instances, volumes, results, work, size;
    LineQueryLayout(uint32_t a, uint32_t c)
    {
        stack = Round16(sizeof(VolumeLineQuery));
        instances = stack + uint64_t(a) * kQueryStackEntrySize;
        // The instance stack is counted by the result capacity c, not by a: with a = 4 and c = 2
        // it starts 512 bytes after the walk stack, and the volumes 256 bytes after that.
        volumes = instances + uint64_t(c) * kQueryStackEntrySize;
        results = volumes + uint64_t(c) * sizeof(Volume);
        work = Round16(results + uint64_t(c) * sizeof(LineIntersection));
        size = work + VolumeLineQuery::WorkAreaSize();
    }
};

} // namespace

uint32_t VolumeLineQuery::WorkAreaSize() { return uint32_t(Round16(sizeof(KDTreeLineIterator))); }

bool VolumeLineQuery::GetResourceDescriptor(uint32_t a, uint32_t c, tz::core::MemoryRequirement* out)
{
    const LineQueryLayout l(a, c);
    *out = tz::core::MemoryRequirement{};
    if (l.size > UINT32_MAX)
        return false;
    out->kinds[tz::core::kMemoryMain] = {uint32_t(l.size), 16};
    return true;
}

VolumeLineQuery* VolumeLineQuery::Create(void* memory, uint32_t a, uint32_t c)
{
    const LineQueryLayout l(a, c);
    // The offsets are relative to memory, so the arrays are 16-aligned only when the block itself
    // is.
    if (!memory || reinterpret_cast<uintptr_t>(memory) % 16 != 0 || l.size > UINT32_MAX)
        return nullptr;
    auto* base = static_cast<uint8_t*>(memory);
    std::memset(base, 0, sizeof(VolumeLineQuery));
    auto* q = new (memory) VolumeLineQuery;
    q->stack = base + l.stack;
    q->stackCapacity = a;
    q->instanceStack = base + l.instances;
    q->instanceStackCapacity = c;
    q->volumes = reinterpret_cast<Volume*>(base + l.volumes);
    q->volumeCapacity = c;
    q->results = reinterpret_cast<LineIntersection*>(base + l.results);
    q->resultCapacity = c;
    q->resultLimit = c;
    q->workArea = base + l.work;
    q->maxParam = 1.0f;
    return q;
}

void VolumeLineQuery::Reset(Volume* const* in, void* aux, uint32_t n, const Vec4& s, const Vec4& e)
{
    inputs = in;
    inputAux = aux;
    numInputs = n;
    start = s;
    end = e;
    currentInput = 0;
    numResults = 0;
    numVolumes = 0;
    iterator = nullptr;
    // Undoes a lower limit left from the preceding query, as the next two lines do for the
    // parameter bound and the closest mode.
    resultLimit = resultCapacity;
    maxParam = 1.0f;
    closestMode = 0;
    tag = 0;
    tagBits = 0;
    stackState = 0;
    stackCount = 0;
    instanceCount = 0;
    volumeState = 0;
}

} // namespace tz::collision
