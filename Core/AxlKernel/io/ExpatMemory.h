#pragma once
// Expat's memory functions over the program's tagged allocation entry points (tag
// "XML/Expat"), for an XML_Memory_Handling_Suite of either Expat build: {&ExpatMalloc,
// &ExpatRealloc, &ExpatFree}.

#include <cstddef>

namespace Zo::IO {

void* ExpatMalloc(size_t size);
void* ExpatRealloc(void* block, size_t size);
void ExpatFree(void* block);

} // namespace Zo::IO
