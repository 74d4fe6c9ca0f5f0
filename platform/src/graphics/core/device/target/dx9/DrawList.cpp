/*
 * Checks, fixes up and releases the stored draw lists, fixes up reference lists, and enters these
 * functions in the type registry. LoadDrawList runs ValidateDrawList first, because
 * ForEachDrawListEntry trusts the sizes it finds in the data. Loading turns stored references into
 * slots in place, borrowing the context's currentSize to tell each part how large it is.
 */
#include "platform/src/graphics/core/device/target/dx9/DrawList.h"

#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

namespace tz::graphics {
namespace {

// Copies the bytes, so p needs no particular alignment.
uint32_t Word(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

bool ValidateDrawList(const void* list, size_t size)
{
    const auto* base = static_cast<const uint8_t*>(list);
    // Positions in the walk are 32-bit, so a larger size is refused before anything is read.
    if (!list || size < kDrawListFirstEntry || size > 0xFFFFFFFFu)
        return false;
    const uint32_t count = Word(base + 4);
    const uint32_t end = Word(base + 180);
    if (end < kDrawListFirstEntry || end > size)
        return false;
    uint32_t pos = kDrawListFirstEntry;
    uint32_t entries = 0;
    while (pos < end)
    {
        if (entries == count)
            return false; // bytes beyond the counted entries
        if (end - pos < kBlockDataOffset)
            return false;
        const uint32_t blockSize = Word(base + pos);
        // A size of 0 would never advance the walk.
        if (blockSize < kBlockDataOffset || !RenderStateBlock::Validate(base + pos, end - pos))
            return false;
        const uint32_t sections = Word(base + pos + 8);
        pos += blockSize;
        if (sections & kBlockHasGeometry)
        {
            if (end - pos < kGeometryHeaderSize)
                return false;
            const uint32_t geometrySize = Word(base + pos);
            const uint32_t streams = Word(base + pos + 16);
            // Dividing the bytes left keeps a huge stream count from overflowing. With 48 bytes
            // left, (48 - 36) / 4 allows 3 streams, and the stored size must then be exactly 36 +
            // 4 x streams.
            if (streams > (end - pos - kGeometryHeaderSize) / 4 || geometrySize != Geometry::SizeFor(streams))
                return false;
            pos += geometrySize;
        }
        ++entries;
        const uint32_t next = (pos + 15) & ~15u;
        // The last entry may stop at the end without padding: pos 300 with end 300 passes although
        // next is 304. With end 302 the two stray bytes fail.
        if (next > end && pos != end)
            return false;
        pos = next;
    }
    return entries == count;
}

int LoadDrawList(void* object, core::ArenaContext* context)
{
    if (!object || !context || !context->arena || !ValidateDrawList(object, context->currentSize))
        return 0;
    const uint32_t saved = context->currentSize;
    int ok = 1;
    // The walk cannot be stopped from inside, so after a failure the remaining entries are passed
    // over. It has already read both sizes of an entry when it calls this, so fixing up the parts
    // cannot shift the next position.
    ForEachDrawListEntry(object, [&](RenderStateBlock* block, Geometry* geometry) {
        if (!ok)
            return;
        // Each part is fixed up as an object of its own size.
        context->currentSize = block->size;
        if (!RenderStateBlock::Load(block, context))
            ok = 0;
        context->currentSize = geometry ? geometry->size : 0;
        if (ok && geometry && !Geometry::Load(geometry, context))
            ok = 0;
    });
    context->currentSize = saved;
    return ok;
}

void ReleaseDrawList(void* object)
{
    if (!object)
        return;
    auto* base = static_cast<uint8_t*>(object);
    ForEachDrawListEntry(object, [](RenderStateBlock* block, Geometry*) { RenderStateBlock::Release(block); });
    // Cleared after the walk, which needs the count. A second release then finds zero entries.
    std::memset(base + 4, 0, 4);
    std::memset(base, 0, 4);
}

int LoadReferenceList(void* object, core::ArenaContext* context)
{
    if (!object || !context || !context->arena)
        return 0;
    auto* words = static_cast<uint32_t*>(object);
    if (context->currentSize < 8)
        return 0;
    const uint32_t n = words[1];
    // The check for 8 bytes above keeps this subtraction from wrapping. A currentSize of 20 allows
    // 3 references after the two leading words.
    if (n > (context->currentSize - 8) / 4)
        return 0;
    words[0] = AcquireSlot(context->arena->Resolve(words[0]));
    // Each reference is overwritten by its slot, so a list must be fixed up only once.
    for (uint32_t i = 0; i < n; ++i)
        words[2 + i] = AcquireSlot(context->arena->Resolve(words[2 + i]));
    return 1;
}

void RegisterDrawListTypes()
{
    if (core::TypeRecord* r = core::TypeRegistry::FindOrAdd(kDrawListType))
    {
        r->Fixup = LoadDrawList;
        r->Release = ReleaseDrawList;
    }
    if (core::TypeRecord* r = core::TypeRegistry::FindOrAdd(kReferenceListType))
        r->Fixup = LoadReferenceList;
    if (core::TypeRecord* r = core::TypeRegistry::FindOrAdd(kInertType))
        r->Fixup = [](void*, core::ArenaContext*) { return 1; };
}

} // namespace tz::graphics
