#pragma once
// cLightingManager: the App's lighting service (App service entry GetLightingManager). It
// reads every lighting setup (the property lists of the lighting group) and reads one again
// when its list changes, holds the global sun direction, sky lobes and sky block, and builds
// the sphere-light table texture that the shaders find by its key.
//
// Main thread only.

#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/lighting/sh/LightingSetup.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <map>
#include <vector>

class IPropertyManager;
class cLightingWorld;
class cTexture;
class cTextureManager;
class ResourceManager;

class cLightingManager final : public IGraphicsManager, public Zo::Messaging::IHandler
{
public:
    static constexpr int32_t kOrder = 4;
    static constexpr int32_t kCoefficientCount = kOrder * kOrder;
    static constexpr int32_t kMaxSkyLobes = 10;
    static constexpr uint32_t kSkyBlockSize = 152;
    static constexpr uint32_t kPropertyChangedMessage = 0x00F62DEF;
    static constexpr uint32_t kTableGroup = 0x40202100;
    static constexpr uint32_t kTableSize = 32;
    static constexpr uint32_t kTableFormat = 21;

    // The services it uses; null ones are taken from the App's service tables at Initialize.
    struct Services
    {
        IPropertyManager* properties = nullptr;
        cTextureManager* textures = nullptr;
        ResourceManager* resources = nullptr;
        Zo::Messaging::MessageServer* messages = nullptr;
    };

    cLightingManager() = default;
    explicit cLightingManager(const Services& services) : mServices(services) {}

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Initialize() override;
    bool Shutdown() override;

    // The App service entry holds the manager itself.
    void* GetService() override { return this; }

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    // The sphere-light table's resource key instance (FNV-1 of "SphereLightBRDF").
    static uint32_t TableInstance();
    bool IsTableBuilt() const { return mTableBuilt; }

    // Rereads a setup from list.
    void ReadSetup(cPropertyList* list, cLightingSetup& setup);
    // The setup read from the list with this instance id, or null.
    cLightingSetup* FindSetup(uint32_t instance);
    const std::vector<cLightingSetup>& GetSetups() const { return mSetups; }

    void GetSunDirection(float out[3]) const;
    // The direction is stored normalised (a zero one as zero); the count is clamped to 0..10.
    void SetSunAndLobes(const float direction[3], int32_t count, const float* lobes);
    int32_t GetSkyLobeCount() const { return mSkyLobeCount; }
    const float* GetSkyLobes() const { return mSkyLobes[0]; }
    void SetSkyBlock(const void* block);
    const uint8_t* GetSkyBlock() const { return mSkyBlock; }

    // Once a frame: ticks every world by the real elapsed time.
    void Update(float gameSeconds, float realSeconds, uint32_t realMilliseconds) override;
    // Ticks every world, in key order.
    void UpdateWorlds(float elapsedMilliseconds);
    // A new world under key (a world stored there before is cleared and released), given the
    // setup id when it is not 0; the second word is unused. The manager keeps a reference.
    cLightingWorld* CreateWorld(uint32_t key, uint32_t unused, uint32_t setupId);
    cLightingWorld* FindWorld(uint32_t key) const;
    void RemoveWorld(uint32_t key);
    cLightingWorld* GetDefaultWorld() const { return mDefaultWorld; }
    void SetDefaultWorld(cLightingWorld* world);

    Zo::Messaging::MessageServer* GetMessageServer() const { return mServices.messages; }

    // Helpers of the effects renderer: the graphics driver's global colour multiplier, and the
    // texture of a resource key (instance, group) as the texture manager has it (null: none).
    static void SetGlobalColorScale(float r, float g, float b, float a);
    cTexture* LookUpTextureByKey(uint32_t instance, uint32_t group) const;

private:
    class cImages;

    ~cLightingManager() override;
    void BuildTable();
    void ReadSetups();
    void ClearWorlds();

    Services mServices;
    int32_t mRefCount = 0;
    bool mHandlerAdded = false;
    bool mTableBuilt = false;
    std::vector<cLightingSetup> mSetups;
    cLightingWorld* mDefaultWorld = nullptr;
    std::map<uint32_t, cLightingWorld*> mWorlds;
    float mSunDirection[3] = {0, 0, 1};
    int32_t mSkyLobeCount = 0;
    float mSkyLobes[kMaxSkyLobes][4] = {};
    uint8_t mSkyBlock[kSkyBlockSize] = {};
};

// Registers the manager's creator with the graphics system's start-up.
void RegisterLightingManager();
