#pragma once
// The kernel's arena-backed render objects (cArenaRenderObject) over the platform core's
// arenas: a type dictionary is an arena manifest listing the types, an arena is laid out as
// the core lays out a non-compact arena (header, a copy of the manifest, the dictionary) in
// the blocks the render object allocates, and objects enter it as the core's entries. The
// graphics system installs it (SetArenaServices) while it runs.

#include "app/kernel/render/ArenaServices.h"

class cPlatformArenaServices final : public IArenaServices
{
public:
    void* GetTypeTable(IArenaTypeRegistry* registry) override;
    void GetDictionaryLayout(uint32_t typeCount, ArenaBlockLayout& out) override;
    void* BuildDictionary(void* const (&blocks)[4], const uint32_t* types, uint32_t typeCount) override;
    void GetArenaLayout(uint32_t entries, uint32_t tag, void* dictionary, ArenaBlockLayout& out) override;
    void* CreateArena(void* const (&blocks)[4], uint32_t entries, uint32_t tag, void* dictionary) override;
    bool RegisterArena(void* typeTable, void* arena) override;
    bool AddObject(void* arena, const ArenaObjectRecord& record) override;
    void DestroyArena(void* arena) override;

    // The one instance.
    static cPlatformArenaServices& Get();
};
