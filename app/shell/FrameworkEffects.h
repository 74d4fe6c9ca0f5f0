#pragma once
// The framework's part of the effects system: the effects manager made by the creator the
// program installs (none: the effects are absent), given the graphics host as its resource
// registry, started and published as App service slot 24; its options from seven App
// properties and four quality values of its master settings, re-read every frame and handed
// over once they hold still for a frame; the effect packs of the data loaded into it; its
// Update once a frame after the graphics update; and its end at shutdown.

#include <cstddef>
#include <cstdint>
#include <vector>

class IResourceObject;
class ResourceManager;

namespace Plexa
{
class cEffectsManager;
}

using EffectsManagerCreator = Plexa::cEffectsManager* (*)();

class cFrameworkEffects
{
public:
    // The App properties of the options (the seven words, in EffectsOptions order) and of the
    // four quality values (tuning count, tuning float, particle budget, effects per update).
    static constexpr uint32_t kOptionProperties[7] = {0x1142595, 0x1142596, 0x1142599, 0x114259F,
                                                      0x114259C, 0x114259D, 0x11425A2};
    static constexpr uint32_t kTuningCountProperty = 0x1142597;
    static constexpr uint32_t kTuningFloatProperty = 0x1142594;
    static constexpr uint32_t kParticleBudgetProperty = 0x11425A0;
    static constexpr uint32_t kEffectsPerUpdateProperty = 0x1142598;
    static constexpr uint32_t kVariantProperty = 0x3EBEECC;
    static constexpr uint32_t kPackInstance = 0x4CF9B596;
    static constexpr uint32_t kPackGroupBase = 0x40450200;

    static void SetCreator(EffectsManagerCreator creator);
    static EffectsManagerCreator GetCreator();

    cFrameworkEffects() = default;
    cFrameworkEffects(const cFrameworkEffects&) = delete;
    cFrameworkEffects& operator=(const cFrameworkEffects&) = delete;
    ~cFrameworkEffects() { Stop(); }

    // False (one log line) when no creator is installed or it makes nothing.
    bool Start(ResourceManager* resources);
    // The options refresh, then the manager's Update.
    void Update(float gameSeconds, float realSeconds);
    // Packs removed and released, the manager unpublished, shut down and released.
    void Stop();

    Plexa::cEffectsManager* GetManager() const { return mManager; }
    size_t GetPackCount() const { return mPacks.size(); }

private:
    // Reads the seven words from the App properties (each only when present with its type)
    // and writes the four quality values; true when the words are what they were.
    bool ReadOptions();
    void ApplyOptions();
    void LoadPacks(ResourceManager* resources);

    Plexa::cEffectsManager* mManager = nullptr;
    uint32_t mWords[7] = {};
    std::vector<IResourceObject*> mPacks; // one reference each
    bool mCommands = false; // the console's effect commands are registered
};
