/*
 * Owns the lighting worlds and setups and ties them to the property, resource, texture and message
 * services. Initialize gathers the services, then makes the default world, fills the sphere-light
 * table texture and reads the setups. Later a property-change message re-reads one setup in place
 * and reapplies it to the worlds using it. The world map holds a reference to each world, given
 * back when the world is replaced, removed or cleared. Shutdown clears the worlds before the
 * setups, because worlds refer to setups by address.
 */
#include "graphics/lighting/sh/manager/LightingManager.h"

#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/core/textures/ImageData.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The images of setups through the resource manager: the key as given, with the key of the
// image type offered beside it, then the key of the image type alone.
class cLightingManager::cImages final : public ILightingImageSource
{
public:
    explicit cImages(ResourceManager* resources) : mResources(resources) {}

    bool FetchImage(const Zo::ResourceKey& key, uint32_t type, SHImage& image, void*& handle) override
    {
        if (!mResources)
            return false;
        const Zo::ResourceKey typed{key.mInstance, type, key.mGroup};
        IResourceObject* object = nullptr;
        if (!mResources->GetResource(key, &object, nullptr, nullptr, nullptr, &typed) || !object)
        {
            // Drops whatever the first lookup left, so the test below judges the second lookup
            // alone.
            object = nullptr;
            if (!mResources->GetResource(typed, &object) || !object)
                return false;
        }
        auto* data = dynamic_cast<cImageData*>(object);
        const int32_t format = type == kCrossCubeImageType ? 3 : 2;
        if (!data || data->GetFormat() != format)
        {
            object->Release();
            return false;
        }
        uint32_t width = 0, height = 0;
        const uint8_t* pixels = nullptr;
        data->GetImage(width, height, pixels);
        // The sizes are capped before the cast so that 0x80000000 or more cannot turn negative. On
        // success the object is not released: its reference leaves as handle, to be given back
        // through ReleaseImage once the pixels are no longer needed.
        image = SHImage{int32_t(std::min<uint32_t>(width, 0x7FFFFFFF)), int32_t(std::min<uint32_t>(height, 0x7FFFFFFF)),
                        pixels, data->mPixels.size()};
        handle = object;
        return true;
    }

    void ReleaseImage(void* handle) override
    {
        if (handle)
            static_cast<IResourceObject*>(handle)->Release();
    }

private:
    ResourceManager* mResources;
};

cLightingManager::~cLightingManager() { ClearWorlds(); }

int32_t cLightingManager::Release()
{
    const int32_t count = --mRefCount;
    if (count == 0)
    {
        // With the count back at 1, a paired AddRef and Release during destruction cannot reach 0
        // and delete a second time. The local count is returned because the member is gone by
        // then.
        mRefCount = 1;
        delete this;
    }
    return count;
}

uint32_t cLightingManager::TableInstance()
{
    return Zo::StdC::FNV1HashString8("SphereLightBRDF", Zo::StdC::kFNV1OffsetBasis, 1);
}

bool cLightingManager::Initialize()
{
    // Services that are already set are kept, and only empty slots are filled. One that cannot be
    // found stays null, which the later steps test for, so Initialize still returns true.
    if (!mServices.properties)
        mServices.properties = GetPropertyManager();
    if (!mServices.textures)
        if (cGraphicsSystem* system = GetGraphicsSystem())
            mServices.textures = system->GetTextureManager();
    if (!mServices.resources)
        mServices.resources = GetResourceManager();
    if (!mServices.messages)
        mServices.messages = Zo::Messaging::GetMessageServer();
    if (!mDefaultWorld)
        SetDefaultWorld(CreateWorld(0, 0, 0));
    BuildTable();
    ReadSetups();
    // The flag keeps a repeated Initialize from registering twice and tells Shutdown whether there
    // is a handler to remove.
    if (mServices.messages && !mHandlerAdded)
        mHandlerAdded = mServices.messages->AddHandler(static_cast<Zo::Messaging::IHandler*>(this),
                                                       kPropertyChangedMessage);
    return true;
}

bool cLightingManager::Shutdown()
{
    if (mHandlerAdded && mServices.messages)
        mServices.messages->RemoveHandler(static_cast<Zo::Messaging::IHandler*>(this), kPropertyChangedMessage,
                                          Zo::Messaging::kPriorityAny);
    mHandlerAdded = false;
    SetDefaultWorld(nullptr);
    ClearWorlds();
    mSetups.clear();
    return true;
}

void cLightingManager::BuildTable()
{
    cTextureManager* textures = mServices.textures;
    if (!textures)
        return;
    cTexture* texture = textures->CreateTexture(TableInstance(), kTableGroup, kTableSize, kTableSize, 1, tz::graphics::kRasterTexture,
                                                kTableFormat, 0);
    if (!texture)
        return;
    textures->LoadTextureNamed(texture, "SphereLightBRDFTable");
    tz::graphics::Raster* raster = texture->GetRaster();
    tz::graphics::RasterLock lock{};
    if (!raster || !raster->Lock(tz::graphics::kLockWrite, 0, &lock) || !lock.pixels)
        return;
    uint32_t texels[kTableSize * kTableSize];
    SHBuildSphereLightTable(int(kTableSize), int(kTableSize), texels);
    // Copied row by row because rowPitch may exceed the kTableSize * 4 bytes that a row of texels
    // takes.
    for (uint32_t row = 0; row < kTableSize; ++row)
        std::memcpy(lock.pixels + size_t(row) * lock.rowPitch, texels + row * kTableSize, kTableSize * 4);
    raster->Unlock(&lock);
    mTableBuilt = true;
}

void cLightingManager::ReadSetups()
{
    std::vector<uint32_t> instances;
    // Without a property service the list is emptied, so the loop below, which uses the service
    // untested, does not run.
    if (!mServices.properties || !mServices.properties->GetPropertyListIDs(kLightingSetupGroup, instances))
        instances.clear();
    mSetups.resize(instances.size());
    for (size_t i = 0; i < instances.size(); ++i)
    {
        cPropertyList* list = nullptr;
        if (mServices.properties->GetPropertyList(instances[i], kLightingSetupGroup, list) && list)
        {
            ReadSetup(list, mSetups[i]);
            list->Release();
        }
    }
}

void cLightingManager::ReadSetup(cPropertyList* list, cLightingSetup& setup)
{
    cImages images(mServices.resources);
    ReadLightingSetup(list, setup, kOrder, &images);
}

cLightingSetup* cLightingManager::FindSetup(uint32_t instance)
{
    for (cLightingSetup& setup : mSetups)
        if (setup.mPropertyList && setup.GetInstanceId() == instance)
            return &setup;
    return nullptr;
}

bool cLightingManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    if (messageId != kPropertyChangedMessage)
        return false;
    const auto* basic = dynamic_cast<const OV::MessageBasicRC*>(message);
    // Slots: type, group, instance.
    if (basic && basic->GetUInt32(1) == kLightingSetupGroup)
        if (cLightingSetup* setup = FindSetup(basic->GetUInt32(2)))
        {
            cPropertyList* list = setup->mPropertyList;
            // Holds a reference of its own across the read, since ReadSetup works on the very
            // setup that the list was taken from and may replace its pointer.
            list->AddRef();
            ReadSetup(list, *setup);
            list->Release();
            for (auto& entry : mWorlds)
                if (entry.second->GetSetup() == setup)
                    entry.second->ApplySetup();
        }
    return true;
}

void cLightingManager::GetSunDirection(float out[3]) const { std::copy(mSunDirection, mSunDirection + 3, out); }

void cLightingManager::SetSunAndLobes(const float direction[3], int32_t count, const float* lobes)
{
    // The small term avoids a division by zero: a zero direction is scaled by 10000 and stays
    // zero, while for a unit vector the term is lost in rounding.
    const float s =
        1 / std::sqrt(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2] + 1e-8f);
    for (int i = 0; i < 3; ++i)
        mSunDirection[i] = direction[i] * s;
    // A negative count copies nothing.
    mSkyLobeCount = std::clamp(count, 0, kMaxSkyLobes);
    // Without lobe data the count must fall to 0, or it would describe the entries left from an
    // earlier call.
    if (lobes)
        std::memcpy(mSkyLobes, lobes, size_t(mSkyLobeCount) * sizeof mSkyLobes[0]);
    else
        mSkyLobeCount = 0;
}

void cLightingManager::SetSkyBlock(const void* block)
{
    if (block)
        std::memcpy(mSkyBlock, block, sizeof mSkyBlock);
}

// Worlds advance by real time in milliseconds, so 0.016 seconds becomes 16; the other two
// arguments are ignored.
void cLightingManager::Update(float, float realSeconds, uint32_t) { UpdateWorlds(realSeconds * 1000); }

void cLightingManager::SetGlobalColorScale(float r, float g, float b, float a)
{
    tz::graphics::SetGlobalColourScale(r, g, b, a);
}

cTexture* cLightingManager::LookUpTextureByKey(uint32_t instance, uint32_t group) const
{
    return mServices.textures ? mServices.textures->GetTexture(instance, group, 0) : nullptr;
}

void cLightingManager::UpdateWorlds(float elapsedMilliseconds)
{
    for (auto& entry : mWorlds)
        entry.second->Update(elapsedMilliseconds);
}

cLightingWorld* cLightingManager::CreateWorld(uint32_t key, uint32_t, uint32_t setupId)
{
    auto* world = new (std::nothrow) cLightingWorld(this);
    if (!world)
        return nullptr;
    // This reference belongs to mWorlds. The returned pointer carries none for the caller, who
    // must take one to keep the world beyond its removal.
    world->AddRef();
    world->Configure();
    if (setupId != 0)
        world->SetSetup(setupId, 0);
    auto [position, added] = mWorlds.try_emplace(key, world);
    if (!added)
    {
        // The key already had a world. The slot is switched to the new one before the old is
        // cleared and released, so the map does not point at a world being torn down.
        cLightingWorld* old = position->second;
        position->second = world;
        old->Clear();
        old->Release();
    }
    return world;
}

cLightingWorld* cLightingManager::FindWorld(uint32_t key) const
{
    auto found = mWorlds.find(key);
    return found == mWorlds.end() ? nullptr : found->second;
}

void cLightingManager::RemoveWorld(uint32_t key)
{
    auto found = mWorlds.find(key);
    if (found == mWorlds.end())
        return;
    cLightingWorld* world = found->second;
    mWorlds.erase(found);
    world->Clear();
    world->Release();
}

void cLightingManager::SetDefaultWorld(cLightingWorld* world)
{
    zostl::IntrusivePtrAssign(mDefaultWorld, world);
}

void cLightingManager::ClearWorlds()
{
    for (auto& entry : mWorlds)
    {
        entry.second->Clear();
        entry.second->DetachFromManager();
    }
    // The map is emptied before any reference is dropped, so a call back into the manager during a
    // Release finds no worlds. A moved-from container has unspecified contents, hence the clear.
    // Worlds still held elsewhere live on, which is why they were detached above. A second call
    // finds nothing to do.
    auto worlds = std::move(mWorlds);
    mWorlds.clear();
    for (auto& entry : worlds)
        entry.second->Release();
}

namespace
{

IGraphicsManager* CreateLightingManager()
{
    auto* manager = new (std::nothrow) cLightingManager;
    // The reference taken here passes to the caller, who gets null if the allocation failed.
    if (manager)
        manager->AddRef();
    return manager;
}

} // namespace

void RegisterLightingManager() { RegisterGraphicsManagerCreator(eGraphicsManager::kLighting, &CreateLightingManager); }
