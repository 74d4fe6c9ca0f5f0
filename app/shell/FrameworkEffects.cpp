/*
 * Runs an effects manager for the program from start to shutdown. Start takes one from the
 * installed creator, sets it up, publishes it and loads an effect pack. Each Update then compares
 * the App properties with the words kept from the last read, and passes the options on only when
 * they match. Stop detaches whatever refers to the manager before releasing it, and the destructor
 * calls it too. Without a manager the console commands are still registered and Update does
 * nothing.
 */
#include "app/shell/FrameworkEffects.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/effects/GameEffectHooks.h"
#include "app/resources/ResourceManager.h"
#include "app/shell/RendererViewProvider.h"

#include "app/script/console/CheatManager.h"

#include "effects/IGraphicsHost.h"
#include "effects/console/EffectCommand.h"
#include "effects/console/EffectsManagerCommand.h"
#include "effects/core/CollectionResource.h"
#include "effects/core/EffectCollection.h"
#include "effects/world/EffectsManager.h"
#include "effects/world/Surfaces.h"

#include "Core/AxlKernel/text/ZoVariant.h"

#include <bit>
#include <cstring>

namespace
{

EffectsManagerCreator gCreator = nullptr;

// The word of the property when it is present with the type (floats as their bits).
bool ReadWord(uint32_t id, uint16_t type, uint32_t& word)
{
    // word is written only on success. The callers rely on that: they preset it with the value to
    // keep when the property is absent or has another type.
    const ZoVariant* value = nullptr;
    if (!AppPropertyList().GetProperty(id, value) || !value)
        return false;
    const uint16_t has = value->GetType();
    // A signed request also accepts an unsigned property and copies its four bytes unchanged; the
    // other types must match exactly.
    if (type == kVariantTypeInt32 && (has == kVariantTypeInt32 || has == kVariantTypeUInt32)) {
        std::memcpy(&word, value->GetDataPtr(), 4);
        return true;
    }
    if (has != type)
        return false;
    if (type == kVariantTypeBool)
        word = *static_cast<const bool*>(value->GetDataPtr()) ? 1u : 0u;
    else
        std::memcpy(&word, value->GetDataPtr(), 4);
    return true;
}

// The console's "effectsManager" and "effect" commands over manager (null: they say there is
// none); a later call replaces them.
void RegisterEffectCommands(Plexa::cEffectsManager* manager)
{
    // The commands are created with the manager's pointer, so they have to be unregistered before
    // the manager is released. Without a cheat manager nothing is registered.
    if (CheatManager* cheats = GetCheatManager()) {
        cheats->RegisterCommand(Plexa::kEffectsManagerCommandName, Plexa::CreateEffectsManagerCommand(manager), false);
        cheats->RegisterCommand(Plexa::kEffectCommandName, Plexa::CreateEffectCommand(manager), false);
    }
}

void UnregisterEffectCommands()
{
    if (CheatManager* cheats = GetCheatManager()) {
        cheats->UnregisterCommand(Plexa::kEffectsManagerCommandName);
        cheats->UnregisterCommand(Plexa::kEffectCommandName);
    }
}

} // namespace

// Only Start uses the creator, so it has to be installed before that; a change later does not
// touch a manager already running.
void cFrameworkEffects::SetCreator(EffectsManagerCreator creator)
{
    gCreator = creator;
}

EffectsManagerCreator cFrameworkEffects::GetCreator()
{
    return gCreator;
}

// Does nothing but return true when a manager is already running; after a failed start another
// call tries again.
bool cFrameworkEffects::Start(ResourceManager* resources)
{
    if (mManager)
        return true;
    Plexa::cEffectsManager* manager = gCreator ? gCreator() : nullptr;
    if (!manager) {
        AppLog("effects manager: absent, skipped (no effects manager is installed)");
        RegisterEffectCommands(nullptr);
        // Set without a manager as well, so that Stop removes the commands registered just above.
        mCommands = true;
        return false;
    }
    mManager = manager; // the creator's reference
    mManager->SetResourceRegistry(GetPlexaGraphicsHost());
    mManager->Init();
    SetEffectsManager(mManager);
    InstallParticleMotionCallbacks();
    const Plexa::EffectsOptions defaults;
    // The words start from the defaults of EffectsOptions, so an option whose property is missing
    // keeps its default.
    mWords[0] = std::bit_cast<uint32_t>(defaults.mMaxDensity);
    mWords[1] = std::bit_cast<uint32_t>(defaults.mSecondValue);
    mWords[2] = std::bit_cast<uint32_t>(defaults.mDensityGain);
    mWords[3] = std::bit_cast<uint32_t>(defaults.mLodScale);
    mWords[4] = defaults.mSoftStarts;
    mWords[5] = std::bit_cast<uint32_t>(defaults.mMaxTimeStep);
    mWords[6] = uint32_t(defaults.mDistributionBudget);
    // The result is ignored here: the first options are applied at once, without waiting for a
    // second read that matches.
    ReadOptions();
    ApplyOptions();
    int surfaces = 0;
    for (uint32_t id : {Plexa::cEffectsManager::kQuadSurfaceId, Plexa::cEffectsManager::kSphereSurfaceId,
                        Plexa::cEffectsManager::kTwinSphereSurfaceId, Plexa::cEffectsManager::kRandomLevelSurfaceId})
        if (mManager->FindSurface(id, 0))
            ++surfaces;
    AppLog("effects manager: started, default world 0, %d built-in surfaces", surfaces);
    // The effects renderer gives the manager and its default world their view once a frame.
    if (void* renderer = GetEffectsRenderer()) {
        // The renderer arrives as a void pointer, and the cast below adjusts nothing, so it must
        // already point at the IEffectsDraw part of the object.
        mManager->SetViewProvider(new cRendererViewProvider);
        // Its components draw through it: every world the manager makes is handed it.
        mManager->SetEffectsDraw(static_cast<Plexa::IEffectsDraw*>(renderer));
        AppLog("effects manager: the effects renderer is its view provider and draws its components");
    }
    LoadPacks(resources);
    RegisterEffectCommands(mManager);
    mCommands = true;
    return true;
}

bool cFrameworkEffects::ReadOptions()
{
    // The order is that of kOptionProperties and of mWords, since one index runs through all
    // three; word 4 is the bool.
    const uint16_t types[7] = {kVariantTypeFloat, kVariantTypeFloat, kVariantTypeFloat, kVariantTypeFloat,
                               kVariantTypeBool,  kVariantTypeFloat, kVariantTypeInt32};
    bool same = true;
    for (int i = 0; i < 7; ++i) {
        uint32_t word = mWords[i];
        // Floats are compared as bits, so even a NaN equals itself and can settle, where a float
        // comparison would report a change every frame.
        if (ReadWord(kOptionProperties[i], types[i], word) && word != mWords[i]) {
            mWords[i] = word;
            same = false;
        }
    }
    // These four go straight into the manager's settings at every read. They do not wait for a
    // steady frame and do not affect the result.
    Plexa::GlobalEffectSettings::Quality& quality = mManager->GetSettings()->mQuality;
    uint32_t word = 0;
    if (ReadWord(kTuningCountProperty, kVariantTypeInt32, word))
        quality.mTuningCount = int32_t(word);
    if (ReadWord(kTuningFloatProperty, kVariantTypeFloat, word))
        quality.mTuningFloat = std::bit_cast<float>(word);
    if (ReadWord(kParticleBudgetProperty, kVariantTypeInt32, word))
        quality.mParticleBudget = int32_t(word);
    if (ReadWord(kEffectsPerUpdateProperty, kVariantTypeInt32, word))
        quality.mMaxEffectsPerUpdate = int32_t(word);
    return same;
}

void cFrameworkEffects::ApplyOptions()
{
    Plexa::EffectsOptions options;
    options.mMaxDensity = std::bit_cast<float>(mWords[0]);
    options.mSecondValue = std::bit_cast<float>(mWords[1]);
    options.mDensityGain = std::bit_cast<float>(mWords[2]);
    options.mLodScale = std::bit_cast<float>(mWords[3]);
    options.mSoftStarts = mWords[4] != 0 ? 1 : 0;
    options.mMaxTimeStep = std::bit_cast<float>(mWords[5]);
    options.mDistributionBudget = int32_t(mWords[6]);
    mManager->SetOptions(&options);
}

void cFrameworkEffects::LoadPacks(ResourceManager* resources)
{
    uint32_t variant = 0;
    ReadWord(kVariantProperty, kVariantTypeInt32, variant);
    // Only the low byte of the variant picks the group: 0x102 gives 2 and so group 0x40450202.
    // With the property missing the variant is 0 and the base group is used.
    const Zo::ResourceKey key{kPackInstance, Plexa::kCollectionType, kPackGroupBase | (variant & 0xFFu)};
    IResourceObject* object = nullptr;
    if (resources && resources->GetResource(key, &object) && object) {
        if (auto* pack = dynamic_cast<Plexa::cCollectionResource*>(object)) {
            mManager->AddCollection(&pack->Collection());
            mPacks.push_back(object);
            // The reference now belongs to mPacks; clearing the pointer keeps the Release below
            // for an object that is not an effect collection.
            object = nullptr;
        }
    }
    if (object)
        object->Release();
    if (mPacks.empty()) {
        AppLog("effect packs: absent, skipped (no effect collection 0x%08x in group 0x%08x)", key.mInstance,
               key.mGroup);
        return;
    }
    AppLog("effect packs: %zu loaded, %zu effects", mPacks.size(),
           static_cast<Plexa::cCollectionResource*>(mPacks[0])->Collection().Effects().size());
    AppLog("effect maps: %zu registered, %zu with their image", mManager->GetMapCount(),
           mManager->CountMapsWithImages());
}

void cFrameworkEffects::Update(float gameSeconds, float realSeconds)
{
    if (!mManager)
        return;
    // If a property changes before frame 10, that frame's read stores the new word and returns
    // false; frame 11 reads the same word and applies it. A value that changes every frame is held
    // back until it rests, while steady options are applied again each frame.
    if (ReadOptions())
        ApplyOptions(); // a changed word reaches the manager a frame later
    mManager->Update(gameSeconds, realSeconds);
}

void cFrameworkEffects::Stop()
{
    // Comes before the check for a manager because the commands may be registered without one. A
    // second Stop finds the flag and the manager cleared and does nothing.
    if (mCommands) {
        UnregisterEffectCommands();
        mCommands = false;
    }
    if (!mManager)
        return;
    // Another manager may have been published since; only this one is withdrawn.
    if (GetEffectsManager() == mManager)
        SetEffectsManager(nullptr);
    for (IResourceObject* pack : mPacks) {
        // The collection lives inside the pack, so the manager must let go of it before the pack's
        // reference is released.
        mManager->RemoveCollection(&static_cast<Plexa::cCollectionResource*>(pack)->Collection());
        pack->Release();
    }
    mPacks.clear();
    mManager->SetEffectsDraw(nullptr);
    mManager->Shutdown();
    // Gives back the reference that came from the creator, after the last call made on the manager
    // here.
    mManager->Release();
    mManager = nullptr;
    AppLog("effects manager: shut down");
}
