#pragma once
// Component registrations: one static record per component type, naming it, giving its type
// id (the key of its pool in a simulator's component storage; 0 for types that only have
// per-object hooks), the simulator modes it exists in, an optional alias, the game-object
// member that points at an object's record of the type, and up to four hooks. Registrations
// link themselves in front of one program-wide list while the program starts, so the walkers
// visit them in the reverse of their construction order. A walker calls a hook only for
// registrations whose modes include the storage's mode (bit 0 client, bit 1 server).

#include <cstdint>

class cComponentDataStorage;
class cGameObject;

using ComponentPoolFn = void (*)(cComponentDataStorage& storage);
using ComponentObjectCreatedFn = void (*)(cGameObject& object, const void* createData);
using ComponentObjectDestroyedFn = void (*)(cGameObject& object);

inline constexpr uint32_t kComponentModeClient = 1;
inline constexpr uint32_t kComponentModeServer = 2;
inline constexpr uint32_t kComponentModeBoth = 3;

class cComponentRegistration
{
public:
    // Stores the fields, enters the type id and the alias hash (when not 0) in their maps and
    // links the registration in front of the list.
    cComponentRegistration(const char* name, uint32_t typeId, uint32_t modes, const char* alias,
                           uint32_t objectMember, ComponentPoolFn createPool, ComponentPoolFn destroyPool,
                           ComponentObjectCreatedFn objectCreated, ComponentObjectDestroyedFn objectDestroyed);
    cComponentRegistration(const cComponentRegistration&) = delete;
    cComponentRegistration& operator=(const cComponentRegistration&) = delete;

    // True when the registration exists in a storage of that mode (false client, true server).
    bool ExistsIn(bool serverMode) const { return ((serverMode ? mModes >> 1 : mModes) & 1u) != 0; }

    const char* mName;
    uint32_t mTypeId;
    uint32_t mModes;
    const char* mAlias;
    uint32_t mAliasHash;
    uint32_t mObjectMember; // byte offset in cGameObject, 0 for none
    ComponentPoolFn mCreatePool;
    ComponentPoolFn mDestroyPool;
    ComponentObjectCreatedFn mObjectCreated;
    ComponentObjectDestroyedFn mObjectDestroyed;
    cComponentRegistration* mNext;
};

namespace ComponentRegistry {

// The list head: the most recently constructed registration.
cComponentRegistration* Head();
// FNV-1 over the lower-cased alias from the offset basis; 0 for null.
uint32_t AliasHash(const char* alias);
// The registration last entered under a type id (not 0) or an alias hash, or null.
cComponentRegistration* FindByTypeId(uint32_t typeId);
cComponentRegistration* FindByAliasHash(uint32_t aliasHash);

// The walkers, over the registrations of the storage's mode, in list order.
void CreateAll(cComponentDataStorage& storage);
void DestroyAll(cComponentDataStorage& storage);
void OnObjectCreated(cComponentDataStorage& storage, cGameObject& object, const void* createData);
void OnObjectDestroyed(cComponentDataStorage& storage, cGameObject& object);

} // namespace ComponentRegistry
