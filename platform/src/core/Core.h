#pragma once
// Start-up and shutdown of the TzWare core: the object-type registry, the arena id table
// and the global arena, reached through one process-wide record.

#include <cstddef>
#include <cstdint>

namespace tz::core {

class TypeRegistry;
class ArenaIdTable;
class Arena;

struct CoreGlobals
{
    TypeRegistry* registry = nullptr;
    ArenaIdTable* idTable = nullptr;
    Arena* globalArena = nullptr;
};

CoreGlobals& GetCoreGlobals();

inline constexpr uint32_t kGlobalArenaId = 0xFFB00000u;

// Builds the registry in registryMemory, registers the core's types and creates the
// global arena in table. False (and nothing initialised) when the memory cannot hold the
// registry of the core's own types or the table is missing.
bool Initialize(void* registryMemory, size_t registrySize, ArenaIdTable* table);
void Shutdown();

// For programs without a renderer to provide them: a static registry block and the
// static 1024-slot id table.
bool InitializeDefault();

} // namespace tz::core
