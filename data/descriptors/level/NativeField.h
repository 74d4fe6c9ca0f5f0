#pragma once
// The field record of a replicated member of an in-memory record: one element of typeName
// taking size bytes at offset (its offsetof), no hooks, no edit annotation.

#include "data/descriptors/TypeDescriptor.h"

#include <cstddef>
#include <cstdint>

namespace OV {

FieldDescriptor NativeField(const char* typeName, uint32_t size, const char* name, size_t offset, uint32_t kind,
                            uint32_t defaultBits = 0);

} // namespace OV
