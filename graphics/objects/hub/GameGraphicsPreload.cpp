// The hub's graphics preloading: the keys, textures and effects a level's markers and the
// gameplay ids will need, asked for before they are shown.

#include "graphics/objects/hub/GameGraphics.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "animation/runtime/manager/CreatureAnimManager.h"
#include "animation/runtime/creatures/CreatureAnimTracks.h"
#include "client/animation/AnimationStateMachine.h"
#include "client/game/GameClient.h"
#include "graphics/objects/hub/AnimationSetLoads.h"
#include "graphics/objects/hub/CreatureBakeRequests.h"
#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "client/game/LevelMarkersets.h"
#include "simulator/assets/AssetReader.h"
#include "app/kernel/ResourceObject.h"
#include "data/descriptors/tables/LevelGraphics.h"
#include "data/descriptors/tables/LevelMarkers.h"
#include "gameplay/GraphicsIdTables.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/objects/hub/GameGraphicsMaths.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"

#include <cstring>

namespace {

// Hashing ignores case, so names that differ only in upper and lower case give the same id.
uint32_t PreloadNameId(const char* name)
{
    return Zo::StdC::FNV1HashString8NoCase(name);
}

// The name id of a 64-character field; 0 for an empty name.
uint32_t FieldId(const char (&field)[64])
{
    // The field may use all 64 characters with no terminator. The extra zeroed byte ends the text,
    // so a full field is still hashed as a proper string.
    char text[65] = {};
    std::memcpy(text, field, sizeof field);
    return text[0] ? PreloadNameId(text) : 0;
}

} // namespace

void cGameGraphics::PreloadKey(const Zo::ResourceKey& key)
{
    // Both hashes are computed on the first call and kept. A key whose instance is 0 or the hash
    // of "null" names nothing and is dropped before its type is looked at.
    static const uint32_t kNull = PreloadNameId("null");
    static const uint32_t kEffect = PreloadNameId("effect");
    if (key.mInstance == 0 || key.mInstance == kNull)
        return;
    // The group goes in the high 32 bits and the instance in the low 32: group 2 with instance 5
    // is queued as 0x0000000200000005. The cast must come before the shift, or the group would be
    // lost. Keys that are neither effects nor one of the two model types are ignored.
    if (key.mType == kEffect)
        mEffectQueue.Add(uint64_t(key.mGroup) << 32 | key.mInstance);
    else if (key.mType == kPreloadModelType || key.mType == kPreloadModelType2)
        mPreloadKeys.insert({key.mInstance, key.mType, key.mGroup});
}

void cGameGraphics::PreloadMarkerTextures(const OV::cTarnMarker& marker)
{
    // The braces hold instance, type and group in the order RequestPreloadedResources unpacks
    // them. Marker textures are filed under group 0.
    auto add = [&](const char (&name)[64]) { mPreloadKeys.insert({FieldId(name), kPreloadTextureType, 0}); };
    if (const OV::cGrassData* grass = marker.mGrassData.Get())
    {
        add(grass->mDiffuse);
        add(grass->mNormal);
        add(grass->mMat);
    }
    if (const OV::cWaterData* water = marker.mWaterData.Get())
    {
        add(water->mReflection);
        add(water->mNormal_mask);
    }
    if (const OV::cDecalData* decal = marker.mDecalData.Get())
    {
        add(decal->mDiffuse);
        add(decal->mNormal);
    }
}

void cGameGraphics::PreloadMarkers(const OV::cTarnMarker* markers, uint32_t count)
{
    // A null array ends the loop at once, whatever count says.
    for (uint32_t i = 0; markers && i < count; ++i)
    {
        const OV::cTarnMarker& marker = markers[i];
        // Animated markers are left to their animators.
        if (marker.mAnimatorData.Get())
            continue;
        PreloadMarkerTextures(marker);
    }
}

void cGameGraphics::PreloadById(uint32_t id)
{
    // The id is recorded before its links are followed, which is what ends a cycle: if A links to
    // B and B back to A, the second visit to A returns here.
    if (id == 0 || !mPreloadedIds.insert(id).second)
        return;
    const Gameplay::cGraphicsIdTables& tables = Gameplay::GetGraphicsIdTables();
    // An id can have several entries in each table, so the whole equal range is walked. These
    // effects are queued by bare id, which matches the packing in PreloadKey with group 0.
    auto [lists, listsEnd] = tables.mEffectLists.equal_range(id);
    for (auto it = lists; it != listsEnd; ++it)
        for (uint32_t effect : it->second)
            if (effect != 0)
                mEffectQueue.Add(effect);
    // Gathered first: a nested call may not change the tables, but it must not walk a range
    // that a later data load could replace either.
    std::vector<uint32_t> linked, sets;
    auto [ids, idsEnd] = tables.mLinkedIds.equal_range(id);
    for (auto it = ids; it != idsEnd; ++it)
        linked.push_back(it->second);
    auto [animations, animationsEnd] = tables.mAnimationSets.equal_range(id);
    for (auto it = animations; it != animationsEnd; ++it)
        sets.push_back(it->second);
    // Linked ids are followed to their full depth before this id's own animation sets are
    // requested.
    for (uint32_t other : linked)
        PreloadById(other);
    for (uint32_t set : sets)
        PreloadAnimationSet(set);
}

void cGameGraphics::PreloadAnimationSet(uint32_t id)
{
    if (id == 0 || !mPreloadedAnimationSets.insert(id).second)
        return;
    // A state machine given through SetAnimationSetSource wins over the client's own.
    const AnimationStateMachine* states = mAnimationStates;
    if (!states)
        if (cGameClient* client = cGameClient::Get())
            states = client->GetAnimationStateMachine();
    if (!states)
        return;
    std::vector<uint32_t> lists;
    AnimationSetLoads::CollectSetIds(*states, id, lists);
    // The manager is looked up only when no request function is set. With neither of them the
    // collected lists are not requested.
    cCreatureAnimManager* manager = mRequestAnimationList ? nullptr : GetRunningCreatureAnimManager();
    for (uint32_t list : lists)
    {
        if (mRequestAnimationList)
            mRequestAnimationList(list);
        else if (manager)
            manager->RequestListAnimations(list, nullptr);
    }
}

// Null for either argument restores its default: the client's state machine, or the running
// animation manager. The state machine is kept as a plain pointer, so it must stay alive while
// preloads can use it.
void cGameGraphics::SetAnimationSetSource(const AnimationStateMachine* states, void (*request)(uint32_t listId))
{
    mAnimationStates = states;
    mRequestAnimationList = request;
}

void cGameGraphics::RequestPreloadedResources()
{
    // Letting go of the earlier holdings first keeps a repeated call from adding the same
    // resources to the lists twice.
    ReleasePreloadedResources();
    ResourceManager* resources = GetResourceManager();
    cGraphicsSystem* graphics = GetGraphicsSystem();
    cTextureManager* textures = graphics ? graphics->GetTextureManager() : nullptr;
    for (const auto& [instance, type, group] : mPreloadKeys)
    {
        if (type == kPreloadTextureType)
        {
            if (cTexture* texture = textures ? textures->GetTexture(instance, group, 0) : nullptr)
            {
                cTexture* held = nullptr;
                TexturePtrAssign(held, texture);
                mPreloadTextures.push_back(held);
            }
            continue;
        }
        IResourceObject* resource = nullptr;
        // Success alone is not enough: the pointer must be filled too, because
        // ReleasePreloadedResources calls Release on each entry without a null check.
        if (resources && resources->GetResource(Zo::ResourceKey{instance, type, group}, &resource) && resource)
            mPreloadResources.push_back(resource);
    }
}

void cGameGraphics::ReleasePreloadedResources()
{
    // The lists are emptied right after their references are given back, so a second call finds
    // nothing to release.
    GameGraphicsMaths::DropCachedRefs(mPreloadTextures.data(), mPreloadTextures.data() + mPreloadTextures.size());
    mPreloadTextures.clear();
    for (IResourceObject* resource : mPreloadResources)
        resource->Release();
    mPreloadResources.clear();
}

void cGameGraphics::QueueCreaturePreload(uint32_t instance, uint32_t group)
{
    // Same packing as for effects, group high and instance low. A creature already handled is not
    // queued again, and instance 0 is ignored.
    const uint64_t key = uint64_t(group) << 32 | instance;
    if (instance != 0 && !mDoneCreatures.count(key))
        mPendingCreatures.insert(key);
}

void cGameGraphics::UpdatePreloadedCreatures()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    for (auto it = mPendingCreatures.begin(); it != mPendingCreatures.end();)
    {
        const uint64_t key = *it;
        // Without a client nothing counts as pending, so the creature is created straight away.
        if (client && client->IsCreatureDownloadPending(key))
        {
            ++it; // tried again next frame
            continue;
        }
        // The key is split again: the cast keeps the low 32 bits as the instance and the shift
        // recovers the group. A null result is not stored, yet the key is still marked done, so a
        // failed creature is not tried every frame.
        if (ICreatureAnimTracks* creature =
                CreateAnimatedCreature(Zo::ResourceKey{uint32_t(key), 0, uint32_t(key >> 32)}, nullptr))
            mPreloadedCreatures.push_back(creature);
        mDoneCreatures.insert(key);
        // erase returns the following element, which is why the loop header has no increment of
        // its own.
        it = mPendingCreatures.erase(it);
    }
}

// Creatures and resources are released before the lists that name them are cleared. Emptying the
// done and visited sets lets the same ids be preloaded again afterwards.
void cGameGraphics::ClearPreloadState()
{
    ReleasePreloadedResources();
    for (ICreatureAnimTracks* creature : mPreloadedCreatures)
        creature->Release();
    mPreloadedCreatures.clear();
    mPendingCreatures.clear();
    mDoneCreatures.clear();
    mPreloadKeys.clear();
    mPreloadedIds.clear();
    mPreloadedAnimationSets.clear();
    mEffectQueue.Clear();
}

// The answer covers the effect queue alone; waiting creatures and requested animation lists do not
// hold it back.
bool cGameGraphics::IsPreloadComplete()
{
    return mEffectQueue.IsComplete();
}

void cGameGraphics::PreloadLevelGraphics(OV::cAsset* level)
{
    // Keys gathered before this call are dropped, while the resources held for them stay until
    // RequestPreloadedResources replaces them below.
    mPreloadKeys.clear();
    // The level's toon shading comes with its graphics.
    SetRenderingConfig(level);
    for (OV::cAsset* set : LevelMarkersets(level))
    {
        // The suffix is checked first because the reader below treats the asset's data as a
        // Markerset record.
        if (!AssetHasSuffix(set, ".Markerset"))
            continue;
        OV::tAssetReader<OV::Markerset> reader(set);
        if (const OV::Markerset* record = reader.Get())
            PreloadMarkers(record->mMarkers.Get(), record->mMarkersCount);
    }
    static const uint32_t kStandard = PreloadNameId("standard");
    PreloadById(kStandard);
    // This walks the key set once, so it has to follow everything that adds keys for the level.
    RequestPreloadedResources();
    AppLog("game graphics: level preload: %zu keys, %zu held, %zu effects queued", mPreloadKeys.size(),
           GetPreloadResourceCount(), mEffectQueue.GetQueued());
}

bool cGameGraphics::RequestCreatureAsset(OV::cAsset* asset, uint64_t creatureId, bool highPriority)
{
    (void)asset;
    IBlockDataManager* manager = gNeighbourServices.mBlockData;
    // The pending state is read after the request, so true means the bake for this creature is
    // still outstanding.
    CreatureBakeRequests::Request(manager, creatureId, highPriority);
    return CreatureBakeRequests::IsPending(manager, creatureId);
}

void cGameGraphics::ReleaseIdleGraphicsResources()
{
    CreatureBakeRequests::PumpIdle(gNeighbourServices.mBlockData, GetGraphicsSystem());
}
