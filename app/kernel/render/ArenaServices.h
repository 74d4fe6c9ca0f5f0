#pragma once
// What the arena-backed render object uses of the graphics middleware's arenas: the memory
// layouts of a type dictionary and of an arena (four blocks, each a size and an alignment),
// building both in blocks the caller owns, registering an arena with a type table, adding
// object descriptions and destroying an arena. The middleware installs its services; the
// render object only calls them in this order.

#include <cstddef>
#include <cstdint>

struct ArenaBlockLayout
{
    size_t mSize[4] = {};
    size_t mAlignment[4] = {};
};

// One object description handed to the arena; the first field is the object's type.
struct ArenaObjectRecord
{
    uint32_t mType = 0;
    const void* mObject = nullptr;
    uint32_t mSize = 0;
    uint32_t mAlignment = 0;
};

// The middleware's type registry (reference counted).
class IArenaTypeRegistry
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

protected:
    ~IArenaTypeRegistry() = default;
};

class IArenaServices
{
public:
    virtual void* GetTypeTable(IArenaTypeRegistry* registry) = 0;
    virtual void GetDictionaryLayout(uint32_t typeCount, ArenaBlockLayout& out) = 0;
    virtual void* BuildDictionary(void* const (&blocks)[4], const uint32_t* types, uint32_t typeCount) = 0;
    virtual void GetArenaLayout(uint32_t entries, uint32_t tag, void* dictionary, ArenaBlockLayout& out) = 0;
    virtual void* CreateArena(void* const (&blocks)[4], uint32_t entries, uint32_t tag, void* dictionary) = 0;
    virtual bool RegisterArena(void* typeTable, void* arena) = 0;
    virtual bool AddObject(void* arena, const ArenaObjectRecord& record) = 0;
    virtual void DestroyArena(void* arena) = 0;

protected:
    ~IArenaServices() = default;
};

// The installed services (null: none; arena objects cannot be made).
IArenaServices* GetArenaServices();
IArenaServices* SetArenaServices(IArenaServices* services);
