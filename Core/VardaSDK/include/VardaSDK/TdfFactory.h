#pragma once
// TdfFactory: the registry that makes TDFs by id (for variable-TDF members). Thirty-one
// buckets keyed by id mod 31; each entry holds the id, the class name (at most 63
// characters), the factory and whether the registry frees the entry on removal.

#include "Core/VardaSDK/include/VardaSDK/MemoryGroup.h"

#include <cstdint>

namespace Varda {

class Tdf;

using TdfFactoryFunction = Tdf* (*)(MemoryGroupId group);

class TdfFactory
{
public:
    // Inserts a new id. A present id succeeds only under the same name (the older entry stays).
    static bool registerTdf(uint32_t tdfId, const char* name, TdfFactoryFunction factory, bool owned = true);
    static void unregisterTdf(uint32_t tdfId);
    // Null for an unknown id.
    static Tdf* create(uint32_t tdfId, MemoryGroupId group);
    // The registered class name, or null.
    static const char* findName(uint32_t tdfId);
};

} // namespace Varda
