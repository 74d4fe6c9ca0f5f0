#pragma once
// cCreatureAsyncLoader: the client-only simulator component that loads a creature's graphics
// (its model and two textures, and the model manager's creature model object) from its 64-bit
// shared-asset id in the background, so that a screen can show the creature once all of it
// has arrived. Records live in a pool of 16 in the current simulator's component storage; a
// screen creates a loader per creature, polls it and releases it. An asset the shared-asset
// cache does not hold loads the default creature. Records are made, polled and released on
// the main thread; the requests complete on the resource system's workers.

#include "Core/AxlKernel/memory/UseCounted.h"
#include "Core/AxlKernel/resources/ResourceKey.h"

#include <cstdint>

class cAsyncRequest;
class cComponentDataStorage;
class IResourceObject;
namespace Zo::COM {
class IRefCount;
}

// A creature model object of the model manager: a plain use count, and flag 0x1000 in its flags
// word once it is ready to show.
struct cCreatureModelObject : Zo::cUseCounted
{
    static constexpr uint32_t kFlagReady = 0x1000;
    uint32_t mFlags = 0;
};

// The model manager's creature model object of (instance, group) (no use added: the loader
// takes its own), or null. Set by the model manager's owner; without one loaders hold no model object.
using CreatureModelSource = cCreatureModelObject* (*)(uint32_t instance, uint32_t group);
void SetCreatureModelSource(CreatureModelSource source);

struct CreatureLoadRecord
{
    uint32_t mHandle; // the record is live while this equals its handle
    cAsyncRequest* mModelRequest;
    IResourceObject* mModelHolder;
    cAsyncRequest* mTextureRequest;
    IResourceObject* mTextureHolder;
    Zo::COM::IRefCount* mSpare[2]; // nothing sets them; released like the others
    cAsyncRequest* mTexture2Request;
    IResourceObject* mTexture2Holder;
    cCreatureModelObject* mModel;
};

namespace CreatureAsyncLoader {

inline constexpr uint32_t kTypeId = 0xC4AA35E0u;
inline constexpr uint32_t kCapacity = 16;
inline constexpr const char* kPoolTag = "OV_Simulator/cObjectPoolT/cCreatureAsyncLoader";
// The resource keys of a creature's parts.
inline constexpr uint32_t kModelType = 0x0F43029Au;
inline constexpr uint32_t kTextureType = 0x00B1B104u;
inline constexpr uint32_t kTextureGroup = 0x40626200u;
inline constexpr uint32_t kTexture2Group = 0x42626200u;
// The default creature.
inline constexpr uint32_t kDefaultInstance = 0x6E76B39Au;
inline constexpr uint32_t kDefaultType = 0x2B978C46u; // FNV-1 of "crt"
inline constexpr uint32_t kDefaultGroup = 0x40626200u;
// The App switch that, while the online flag is clear, moves found creatures to group
// variant 2 (bits 24-28).
inline constexpr uint32_t kAppPropSharedVariant = 0x0A89E644u;

// Gives the component registration of the type its pool hooks (the client storages then get a
// pool of 16). True when the registration exists.
bool RegisterCreatureLoaderComponent();
// The pool hooks.
void CreatePool(cComponentDataStorage& storage);
void DestroyPool(cComponentDataStorage& storage);

// A loader of the current simulator for the asset, or null (no pool, or 16 live).
CreatureLoadRecord* CreateCreatureLoader(uint64_t assetId);
// Releases what a live loader holds and frees it; a stale handle does nothing.
void ReleaseCreatureLoader(uint32_t handle);
// False while a request exists that is not done; then true unless the model object exists
// and is not ready.
bool IsCreatureLoaded(const CreatureLoadRecord& record);
// The creature key of an asset; false (and the default creature) when the cache lacks it.
bool CreatureKeyFromAssetId(uint64_t assetId, Zo::ResourceKey& key);
// With the shared-variant switch on and the online flag clear, the key's group moves to
// variant 2 (bits 24-28); otherwise the key stays.
void ApplySharedVariant(Zo::ResourceKey& key);
void StartCreatureLoad(CreatureLoadRecord& record, uint64_t assetId);
// Releases everything the record holds (the model object first, then the rest from the last
// to the first); the handle stays.
void ClearCreatureLoader(CreatureLoadRecord& record);

} // namespace CreatureAsyncLoader
