// Loads arbitrary bytes as a TzWare arena image: the loader must refuse anything that is
// not a sound image without touching memory outside the blocks, and a sound one must
// resolve every reference its objects hold to memory inside the loaded arena or to null.
#include "platform/src/core/Allocator.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/ArenaIdTable.h"
#include "platform/src/core/ArenaLoader.h"
#include "platform/src/core/Core.h"
#include "platform/src/core/TypeRegistry.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// An object type whose every word is taken for a reference and resolved.
int ProbeFixup(void* object, tz::core::ArenaContext* context)
{
    const auto* words = static_cast<const uint8_t*>(object);
    volatile uint8_t sink = 0;
    for (uint32_t at = 0; at + 4 <= context->currentSize && at < 64; at += 4) {
        uint32_t reference;
        std::memcpy(&reference, words + at, 4);
        if (auto* p = static_cast<const uint8_t*>(context->arena->Resolve(reference)))
            sink = sink + *p;
    }
    (void)sink;
    return 1;
}

bool Start()
{
    if (!tz::core::InitializeDefault())
        std::abort();
    tz::core::TypeRecord* r = tz::core::TypeRegistry::FindOrAdd(0x20003);
    r->Fixup = ProbeFixup;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool started = Start();
    (void)started;
    tz::core::MemoryRequirement r;
    if (!tz::core::ArenaLoader::ReadRequirement(data, size, &r))
        return 0;
    uint64_t total = 0;
    for (const auto& k : r.kinds)
        total += k.size;
    if (total > (16u << 20))
        return 0;
    tz::core::IAllocator* allocator = tz::core::GetAllocator();
    tz::core::MemoryBlocks blocks;
    if (!tz::core::ArenaLoader::Prepare(data, size, allocator, &blocks))
        return 0;
    tz::core::ArenaContext context;
    tz::core::ArenaContext::Init(&context);
    int result = 0;
    tz::core::Arena* arena = nullptr;
    if (tz::core::ArenaLoader::Begin(&context, blocks, r.kinds[0].size, &result)) {
        while (tz::core::ArenaLoader::FixupStep(&context))
            ;
        if (result == 0)
            while (tz::core::ArenaLoader::ReleaseStep(&context))
                ;
        else
            arena = context.arena;
    }
    tz::core::ArenaContext::Finish(&context);
    tz::core::Arena::Destroy(arena);
    allocator->Free(&blocks);
    return 0;
}
