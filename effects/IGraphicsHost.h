#pragma once
// The graphics host as the effects system reaches it: everything that touches renderer
// resources (resource handles, effect materials, collection values, the blend mode of
// effect materials) goes through one host that the renderer makes at start-up and
// publishes in the App service table (GetPlexaGraphicsHost). The base keeps two id-keyed
// maps of objects for the effects system's own use; the other operations have default
// bodies that do nothing.
//
// Also here: the sub-interfaces the effects system's resources carry (found on a loaded
// resource object by dynamic_cast) and the material description of an effect.

#include "Core/AxlKernel/memory/IRefCount.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class IResourceFactory;

namespace Plexa
{

struct MapImage;

// A resource the effects system draws or plays through a handle of the host.
class IEffectResource
{
public:
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The effects system's call through a handle; what the values mean is its own.
    virtual void Call(intptr_t a, intptr_t b, intptr_t c) = 0;

protected:
    ~IEffectResource() = default;
};

// A collection resource (type 0xEA5118B0): the one 32-bit value it exposes.
class ICollectionResource
{
public:
    virtual uint32_t GetCollectionValue() const = 0;

protected:
    ~ICollectionResource() = default;
};

inline constexpr uint32_t kCollectionType = 0xEA5118B0;
inline constexpr uint32_t kCollectionGroup = 0xEA5118B1;

// The factory of collection resources, made by the effects system (null while it is absent).
using CollectionFactoryMaker = IResourceFactory* (*)();
inline CollectionFactoryMaker& CollectionFactoryMakerSlot()
{
    static CollectionFactoryMaker maker = nullptr;
    return maker;
}

// A material of an effect: the material (instance, group; both -1: none) and its parameters.
struct EffectMaterialBuildParameter
{
    static constexpr uint8_t kTypeTexture = 6;

    uint64_t id = 0;
    union Value
    {
        float number;
        uint64_t key; // instance in the low half, group in the high half
        const float* array;
    } value{};
    uint16_t count = 0;
    uint8_t type = 0; // 6: a texture; for constants non-zero: value.array holds count floats
    uint32_t arrayLength = 0; // the floats value.array points at
};

struct EffectMaterialBuild
{
    uint32_t instance = 0xFFFFFFFFu;
    uint32_t group = 0xFFFFFFFFu;
    std::vector<EffectMaterialBuildParameter> parameters;
};

class IGraphicsHost
{
public:
    IGraphicsHost()
    {
        for (auto* map : {&mMap1, &mMap2}) {
            map->max_load_factor(1.0f);
            map->rehash(1);
        }
    }
    IGraphicsHost(const IGraphicsHost&) = delete;
    IGraphicsHost& operator=(const IGraphicsHost&) = delete;

    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;
    // The effects context (no reference added), or null.
    virtual Zo::COM::IRefCount* GetEffectsContext() { return nullptr; }
    virtual void Reserved3() {}
    virtual uint32_t GetCollectionValue(uint32_t collection, uint32_t ignored)
    {
        (void)collection;
        (void)ignored;
        return 0;
    }
    // A handle to the resource of the kind (9 to 13) and key; false when it does not load.
    virtual bool AcquireResourceHandle(int32_t kind, uint32_t instance, uint32_t group, int32_t& outHandle)
    {
        (void)kind;
        (void)instance;
        (void)group;
        (void)outHandle;
        return false;
    }
    virtual int32_t CallResourceHandle(int32_t handle, intptr_t a, intptr_t b, intptr_t c)
    {
        (void)handle;
        (void)a;
        (void)b;
        (void)c;
        return -1;
    }
    virtual void ReleaseResourceHandle(int32_t handle) { (void)handle; }
    virtual bool BuildEffectMaterial(uint32_t materialId, uint32_t ignored, const EffectMaterialBuild& description)
    {
        (void)materialId;
        (void)ignored;
        (void)description;
        return false;
    }
    virtual int32_t ChooseEffectBlend(uint32_t materialId, uint32_t group, int32_t mode)
    {
        (void)materialId;
        (void)group;
        return mode;
    }
    // The images effect maps sample: the image of the resource kind (9 image1, 10 image8, 11
    // image32, 12 cube1, 13 cube8) under the 64-bit id (instance low, group high) as a handle;
    // false when it does not load. Its pixels stay valid until the handle is released.
    virtual bool FindMapImage(int32_t kind, uint64_t id, int32_t& outHandle)
    {
        (void)kind;
        (void)id;
        outHandle = -1;
        return false;
    }
    virtual bool GetMapImage(int32_t handle, MapImage& out)
    {
        (void)handle;
        (void)out;
        return false;
    }
    virtual void ReleaseMapImage(int32_t handle) { (void)handle; }

    // The two maps, keyed by (group << 32) | id: the effects manager's surfaces and its shared
    // objects. No reference added by the getters; a setter holds the new object and releases
    // the old one; null removes.
    static constexpr uint64_t MapKey(uint32_t id, uint32_t group) { return uint64_t(group) << 32 | id; }
    Zo::COM::IRefCount* GetObject1(uint64_t key) const { return Find(mMap1, key); }
    Zo::COM::IRefCount* GetObject2(uint64_t key) const { return Find(mMap2, key); }
    void SetObject1(uint64_t key, Zo::COM::IRefCount* object) { Store(mMap1, key, object); }
    void SetObject2(uint64_t key, Zo::COM::IRefCount* object) { Store(mMap2, key, object); }

    virtual ~IGraphicsHost()
    {
        for (auto* map : {&mMap1, &mMap2}) {
            for (auto& entry : *map)
                entry.second->Release();
            map->clear();
        }
    }
    virtual int32_t Reserved15() { return 0; }
    virtual int32_t Reserved16() { return -1; }

private:
    using ObjectMap = std::unordered_map<uint64_t, Zo::COM::IRefCount*>;
    static Zo::COM::IRefCount* Find(const ObjectMap& map, uint64_t key)
    {
        const auto found = map.find(key);
        return found == map.end() ? nullptr : found->second;
    }
    static void Store(ObjectMap& map, uint64_t key, Zo::COM::IRefCount* object)
    {
        if (object)
            object->AddRef();
        const auto found = map.find(key);
        if (found != map.end()) {
            found->second->Release();
            if (object)
                found->second = object;
            else
                map.erase(found);
        } else if (object) {
            map.emplace(key, object);
        }
    }

    ObjectMap mMap1;
    ObjectMap mMap2;
};

} // namespace Plexa
