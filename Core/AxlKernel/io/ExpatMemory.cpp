/*
 * Passes Expat's three memory callbacks straight to the tagged allocation functions, with the same
 * tag for allocating and resizing.
 */
#include "Core/AxlKernel/io/ExpatMemory.h"

#include "Core/AxlKernel/memory/GlobalNew.h"

namespace Zo::IO {

void* ExpatMalloc(size_t size)
{
    return TaggedAlloc(size, "XML/Expat", 0);
}

void* ExpatRealloc(void* block, size_t size)
{
    return TaggedRealloc(block, size, "XML/Expat", 0);
}

void ExpatFree(void* block)
{
    TaggedFree(block);
}

} // namespace Zo::IO
