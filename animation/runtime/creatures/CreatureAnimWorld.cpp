/*
 * Builds animated creatures for one world, tears them down, and holds the settings that steer
 * this. The creation entry points each fill a Source with a resource key, a model or a file path
 * and hand it to CreateCreature, which finds or builds a rig, binds a body to it, tries to add a
 * model binding, and wraps the result in a creature recorded in mCreatures. DestroyCreature undoes
 * this and leaves a null in the list, so code walking mCreatures must expect nulls. Factory,
 * effects world and ground query are read during creation, so they need to be set beforehand to
 * reach a new creature through that path.
 */
#include "animation/runtime/creatures/CreatureAnimWorld.h"

#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/creatures/AnimatedCreature.h"
#include "animation/runtime/globals/CreatureAnimGlobals.h"
#include "animation/runtime/players/CreatureAnimPlayer.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/bodies/CreatureInstance.h"
#include "animation/runtime/rigs/CreatureModelDescription.h"
#include "animation/runtime/bodies/CreatureModelInstance.h"
#include "Core/AxlKernel/text/TextEncoding.h"
#include "animation/runtime/rigs/CreatureRig.h"
#include "animation/runtime/attachments/EffectAttachment.h"
#include "animation/runtime/rigs/RigFile.h"
#include "animation/runtime/rigs/RigFromModel.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/PropertyList.h"
#include "effects/IEffectsWorld.h"
#include "skinner/CreatureModelLoading.h"

#include <cstring>
#include <type_traits>

namespace {

CreatureWorldTuning gTuning;

// Points a counted slot at another object and moves the reference along with it. The type_identity
// parameter takes no part in deduction, so T comes from the slot alone and a plain nullptr can be
// passed to empty it.
template <class T>
void HoldCounted(T*& slot, std::type_identity_t<T>* value)
{
    if (slot == value)
        return;
    // The new object gains its reference before the old one loses its own, because releasing the
    // old object could otherwise take the new one with it.
    if (value)
        value->AddRef();
    if (slot)
        slot->Release();
    slot = value;
}

} // namespace

const CreatureWorldTuning& GetCreatureWorldTuning()
{
    return gTuning;
}

CreatureWorldTuning& MutableCreatureWorldTuning()
{
    return gTuning;
}

// Assigns defaults into the same object, so references handed out by the two getters stay valid
// and see the reset values.
void ResetCreatureWorldTuning()
{
    gTuning = CreatureWorldTuning();
}

// Puts the instance in the low 32 bits and the group in the high 32: instance 0x10 with group 0x2
// gives 0x0000000200000010. The resource type plays no part, so keys that differ only in type
// share one cache entry.
uint64_t RigKeyOfModel(uint32_t instance, uint32_t group)
{
    return uint64_t(instance) | (uint64_t(group) << 32);
}

// Spreads a case-insensitive 32-bit hash over the middle of the 64-bit key: hash 0x12345678 gives
// low 0x56780000 and high 0x1234, so the key is 0x0000123456780000. Paths that differ only in
// letter case get the same key, and a null path hashes as an empty one.
uint64_t RigKeyOfPath(const char* utf8Path)
{
    const uint32_t hash = Zo::StdC::FNV1HashString8NoCase(utf8Path ? utf8Path : "");
    const uint32_t low = hash << 16;
    const uint32_t high = hash >> 16;
    return uint64_t(low) | (uint64_t(high) << 32);
}

std::string RigFilePath(const char16_t* path)
{
    // The limit applies before the extension is added, so the returned path can reach 267 bytes.
    constexpr size_t kMaxBytes = 260;
    std::string out = ConvertToString8(path);
    // The cut keeps whole characters.
    if (out.size() > kMaxBytes)
    {
        size_t cut = kMaxBytes;
        // out[cut] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
        // lies inside a character and moves back: with a three-byte character at bytes 259 to 261,
        // the cut goes from 260 to 259 and the whole character is dropped.
        while (cut > 0 && (uint8_t(out[cut]) & 0xC0) == 0x80)
            --cut;
        out.resize(cut);
    }
    out += ".blocks";
    return out;
}

cCreatureAnimWorld::cCreatureAnimWorld(ICreatureAnimWorldOwner* manager, const char16_t* name)
    : mName(name ? name : u""), mManager(manager)
{
    if (mManager)
        mManager->AddRef();
}

// Shutdown has already emptied the factory and manager slots if it ran, so these null checks keep
// either reference from being released twice.
cCreatureAnimWorld::~cCreatureAnimWorld()
{
    if (mEffectsWorld)
        mEffectsWorld->Release();
    if (mModelFactory)
        mModelFactory->Release();
    if (mManager)
        mManager->Release();
}

// Reads a property through the manager. Without a manager, as after Shutdown, or when the lookup
// fails, the caller's fallback is returned itself, not whatever the lookup may have left in value.
// The three readers below work the same way.
bool cCreatureAnimWorld::ReadBool(uint32_t id, bool fallback) const
{
    bool value = fallback;
    if (!mManager || !cPropertyList::GetBool(mManager->GetProperties(), id, value))
        return fallback;
    return value;
}

int32_t cCreatureAnimWorld::ReadInt(uint32_t id, int32_t fallback) const
{
    int32_t value = fallback;
    if (!mManager || !cPropertyList::GetInt32(mManager->GetProperties(), id, value))
        return fallback;
    return value;
}

uint32_t cCreatureAnimWorld::ReadUInt(uint32_t id, uint32_t fallback) const
{
    uint32_t value = fallback;
    if (!mManager || !cPropertyList::GetUInt32(mManager->GetProperties(), id, value))
        return fallback;
    return value;
}

float cCreatureAnimWorld::ReadFloat(uint32_t id, float fallback) const
{
    float value = fallback;
    if (!mManager || !cPropertyList::GetFloat(mManager->GetProperties(), id, value))
        return fallback;
    return value;
}

// --- Small operations ---

void cCreatureAnimWorld::SetCullCallback(bool enabled, CreatureCullCallback callback, void* context)
{
    mCullEnabled = enabled ? 1 : 0;
    mCullCallback = callback;
    mCullContext = context;
}

bool cCreatureAnimWorld::SetMakeModelBinding(bool flag)
{
    const bool previous = mMakeModelBinding != 0;
    mMakeModelBinding = flag ? 1 : 0;
    return previous;
}

void cCreatureAnimWorld::SetEffectsWorld(IEffectsWorld* world)
{
    HoldCounted(mEffectsWorld, world);
}

// Existing bodies get a copy of the query, but the world keeps the pointer and passes it to Bind
// for later creatures. The query must therefore stay alive until it is replaced. Null takes the
// ground away from existing bodies.
void cCreatureAnimWorld::SetGroundQuery(const CreatureGroundQuery* query)
{
    mGroundQuery = query;
    for (cAnimatedCreature* creature : mCreatures)
    {
        // Destroyed creatures leave null entries in the list.
        if (!creature || !creature->mInstance)
            continue;
        cCreatureInstance& body = *creature->mInstance;
        body.ground = query ? *query : CreatureGroundQuery{};
        body.hasGround = query != nullptr;
    }
}

bool cCreatureAnimWorld::SetModelFactory(ICreatureModelFactory* factory, bool makeBinding, int32_t unused,
                                         bool registerRigs, bool modelDataFlag)
{
    (void)unused;
    HoldCounted(mModelFactory, factory);
    mMakeModelBinding = makeBinding ? 1 : 0;
    // Setting a factory, even the same one again, starts the three level counts from zero.
    mLevelCounts[0] = mLevelCounts[1] = mLevelCounts[2] = 0;
    mRegisterRigsWithBlocks = registerRigs ? 1 : 0;
    mModelDataFlag = modelDataFlag ? 1 : 0;
    return true;
}

void cCreatureAnimWorld::SetLevelBudget(int32_t level, int32_t count)
{
    // Levels run from 0 to 2; a budget for any other level is ignored, just as GetLevelCount
    // answers 0 for one.
    if (level >= 0 && level < 3)
        mLevelBudgets[level] = count;
}

int32_t cCreatureAnimWorld::GetLevelCount(int32_t level) const
{
    return level >= 0 && level < 3 ? mLevelCounts[level] : 0;
}

bool cCreatureAnimWorld::SetShowBlocks(bool flag)
{
    const bool previous = mShowBlocks != 0;
    // The flag counts only while the property reads true. Otherwise blocks are switched on even
    // when false is passed, so the returned previous value does not tell whether the request took
    // effect.
    mShowBlocks = ReadBool(CreatureWorldProperty::kShowBlocksSwitch) ? (flag ? 1 : 0) : 1;
    return previous;
}

bool cCreatureAnimWorld::Shutdown()
{
    // The loop runs over a copy, so changes to mCreatures during destruction cannot disturb it.
    // Null entries are harmless because DestroyCreature returns at once for them.
    std::vector<cAnimatedCreature*> creatures = mCreatures;
    for (cAnimatedCreature* creature : creatures)
        DestroyCreature(creature);
    mCreatures.clear();
    HoldCounted(mModelFactory, nullptr);
    // Keeps this world alive while RemoveWorld drops it from the manager. The matching Release
    // below may delete the world, so no member may be touched after it.
    AddRef();
    if (mManager)
    {
        mManager->RemoveWorld(this);
        mManager->Release();
        // Cleared so that the destructor does not release the manager again and later property
        // reads use their fallbacks.
        mManager = nullptr;
    }
    Release();
    return true;
}

// --- Creation and destruction ---

cAnimatedCreature* cCreatureAnimWorld::CreateCreatureFromKey(uint32_t instance, uint32_t type, uint32_t group,
                                                             int32_t level, const float position[3],
                                                             const float orientation[4], bool cache)
{
    const uint32_t key[3] = {instance, type, group};
    Source source;
    source.key = key;
    return CreateCreature(source, level, position, orientation, cache);
}

cAnimatedCreature* cCreatureAnimWorld::CreateCreatureFromModel(ICreatureModel* model, int32_t level,
                                                               const float position[3], const float orientation[4],
                                                               bool cache)
{
    if (!model)
        return nullptr;
    Source source;
    source.model = model;
    // A model without a resource key never uses the cache.
    return CreateCreature(source, level, position, orientation, cache && model->GetResourceKey().mInstance != 0);
}

cAnimatedCreature* cCreatureAnimWorld::CreateCreatureFromRigFile(const char16_t* path, int32_t level,
                                                                 const float position[3], const float orientation[4],
                                                                 int32_t ignored, bool cache)
{
    (void)ignored;
    if (!path)
        return nullptr;
    // source.path points into this string, so it has to live until CreateCreature returns.
    const std::string file = RigFilePath(path);
    Source source;
    source.path = file.c_str();
    return CreateCreature(source, level, position, orientation, cache);
}

cAnimatedCreature* cCreatureAnimWorld::CreateCreature(const Source& source, int32_t level, const float position[3],
                                                      const float orientation[4], bool cache)
{
    if (!source.key && !source.model && !source.path)
        return nullptr;
    uint64_t key = 0;
    if (source.key)
        key = RigKeyOfModel(source.key[0], source.key[2]);
    else if (source.model)
        key = RigKeyOfModel(source.model->GetResourceKey().mInstance, source.model->GetResourceKey().mGroup);
    else
        key = RigKeyOfPath(source.path);

    // From here on this function holds one reference of its own to the rig, whether found or
    // built, and every exit below gives it back.
    cCreatureRig* rig = nullptr;
    bool fromCache = false;
    if (cache && mManager)
        if ((rig = mManager->FindCachedRig(key)) != nullptr)
        {
            rig->AddRef();
            fromCache = true;
        }

    ICreatureModel* loaded = nullptr;
    if (!rig)
    {
        rig = new cCreatureRig();
        rig->AddRef();
        bool built = false;
        if (source.key)
        {
            ICreatureModelLoader* loader = GetCreatureModelLoader();
            const Zo::ResourceKey resource{source.key[0], source.key[1], source.key[2]};
            if (loader && loader->LoadCreatureModelByKey(resource, &loaded, kCreatureModelLoadForRig) && loaded)
                built = BuildRigFromModel(*rig, loaded->GetDescription());
        }
        else if (source.model)
            built = BuildRigFromModel(*rig, source.model->GetDescription());
        else
            built = LoadRigFromFile(*rig, source.path);
        // The loader may have handed over a model even though the rig could not be built from it,
        // so loaded is released here too. A rig that fails never reaches the cache.
        if (!built)
        {
            if (loaded)
                loaded->Release();
            rig->Release();
            return nullptr;
        }
        if (cache && mManager)
        {
            // DestroyCreature rebuilds the 64-bit key from these two halves to ask whether the
            // cache still holds this rig. A rig kept out of the cache carries zeros instead.
            rig->resourceKey[0] = uint32_t(key);
            rig->resourceKey[1] = uint32_t(key >> 32);
            mManager->PutRigInCache(key, rig);
        }
        else
            rig->resourceKey[0] = rig->resourceKey[1] = 0;
    }

    auto* body = new cCreatureInstance();
    body->AddRef();
    // If binding the body fails, a rig stored in the cache above stays there for later calls; only
    // the local references are dropped.
    if (!body->Bind(rig, position, orientation, mGroundQuery))
    {
        body->Release();
        if (loaded)
            loaded->Release();
        rig->Release();
        return nullptr;
    }

    bool bound = false;
    // Creatures from a rig file never get a model binding, since they have no model key to start
    // it from.
    if (mModelFactory && mMakeModelBinding == 1 && !source.path)
    {
        auto* binding = new cCreatureModelInstance();
        body->modelInstance = binding;
        Zo::ResourceKey modelKey;
        if (source.key)
            modelKey = {source.key[0], source.key[1], source.key[2]};
        else
            modelKey = source.model->GetResourceKey();
        bound = binding->InitFromKey(body, mModelFactory, modelKey.mInstance, modelKey.mType, modelKey.mGroup,
                                     mModelDataFlag != 0);
        // A failed binding does not fail the creation. The creature goes on without one and is
        // flagged further down to be always shown as blocks.
        if (!bound)
        {
            delete binding;
            body->modelInstance = nullptr;
        }
    }

    IEffectsWorld* effectsWorld = bound ? EffectsWorldOrDefault(mEffectsWorld) : nullptr;
    if (bound)
        for (size_t i = 0; i < rig->attachmentPoints.size(); ++i)
        {
            const RigAttachmentPoint& point = rig->attachmentPoints[i];
            IEffectInstance* effect = nullptr;
            // A rig point whose effect cannot be played is skipped, and the remaining points are
            // still tried.
            if (!PlayEffectAt(effectsWorld, point.id, nullptr, nullptr, &effect) || !effect)
                continue;
            CreatureAttachment* entry = AcquireAttachment(*body, kRigPointAttachmentKey, true, nullptr);
            if (entry)
            {
                auto* holder = new cEffectAttachment(effect, effectsWorld);
                holder->AddRef();
                BindAttachmentObject(*entry, holder, point.blockIndex, int32_t(i));
                holder->Release();
                entry->size = point.size;
                std::memcpy(entry->offset, point.position, sizeof(entry->offset));
                std::memcpy(entry->rotation, point.orientation, sizeof(entry->rotation));
                entry->fromRigPoint = 1;
            }
            // Gives back the reference received from PlayEffectAt, also when no attachment entry
            // was available.
            effect->Release();
        }

    // A rig the cache has just taken is registered with the block library, where the world
    // registers rigs at all.
    if (!fromCache && mRegisterRigsWithBlocks && cache && mManager)
        if (ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices())
            procedural->RegisterSkeleton(rig);

    auto* creature = new cAnimatedCreature(position, orientation);
    creature->mInstance = body;
    // This reference belongs to the creature; the one taken when the body was made is local and is
    // released at the end.
    body->AddRef();
    creature->mRequestedLevel = level;
    creature->mWorld = this;
    creature->mPlayer = new cCreatureAnimPlayer();
    creature->mPlayer->Bind(body);
    // Taken before the push_back, so it is the creature's own slot. It stays right because slots
    // are emptied on destruction and not erased.
    creature->mWorldIndex = int32_t(mCreatures.size());
    if (!bound)
        creature->mDisplayFlags |= kCreatureAlwaysBlocks;
    creature->mLevelMasks[0] = 4;
    creature->mLevelMasks[1] = -1;
    creature->mLevelMasks[2] = -1;
    // This reference goes to the caller. The pointer in mCreatures is not counted.
    creature->AddRef();
    mCreatures.push_back(creature);
    body->creature = creature;
    // The body's foot steps and callback events reach the game through the creature's handlers.
    creature->SetEventCallback(&cAnimatedCreature::BodyFootStep);
    creature->SetGameplayCallback(&cAnimatedCreature::BodyGameplayEvent);
    creature->EnsureModel();

    body->Release();
    if (loaded)
        loaded->Release();
    rig->Release();
    return creature;
}

// Takes a creature apart while leaving the object itself to its holder. A second call does
// nothing, because mInstance is null after the first.
void cCreatureAnimWorld::DestroyCreature(cAnimatedCreature* creature)
{
    if (!creature || !creature->mInstance)
        return;
    cCreatureInstance* body = creature->mInstance;
    creature->ClearLookTarget();
    body->DropLinkedBody();

    cCreatureRig* rig = body->GetRig();
    // Keeps the rig alive past the release of the body, so that its remaining references can be
    // counted below.
    if (rig)
        rig->AddRef();

    if (cCreatureAnimPlayer* player = creature->mPlayer)
    {
        // Occupied slots are stopped while the player and the body it was bound to still exist.
        for (AnimSlot& slot : player->mSlots)
            if (slot.Occupied())
                player->StopSlot(slot, true);
        delete player;
        creature->mPlayer = nullptr;
    }

    cCreatureModelInstance* binding = body->modelInstance;
    // The creature releases its model here only when the body has no model binding; with a
    // binding, just the pointer is cleared.
    if (!binding && creature->mModel)
        creature->mModel->Release();
    creature->mModel = nullptr;
    if (binding)
    {
        body->modelInstance = nullptr;
        delete binding;
    }

    // The links are cut in both directions before the release, since another holder may keep the
    // body alive and must not reach this creature through it.
    body->creature = nullptr;
    creature->mInstance = nullptr;
    body->Release();

    if (rig)
    {
        // What still holds the rig besides the reference taken above: the block library, the
        // binding cache and, for a cached rig, the cache.
        ProceduralAnim::IProceduralAnimServices* procedural = ProceduralAnim::GetProceduralAnimServices();
        const int32_t a = procedural ? procedural->CountSkeletonRefs(rig) : 0;
        const int32_t b = CountBindingsOfRig(rig);
        const uint64_t key = uint64_t(rig->resourceKey[0]) | (uint64_t(rig->resourceKey[1]) << 32);
        // Compares the rig itself and not just the key, because the cache may hold a different
        // rig, or none, under that key.
        const bool cached = mManager && mManager->FindCachedRig(key) == rig;
        const int32_t c = cached ? 0 : 1;
        // True when nobody else uses the rig. With a = 1 and b = 2, a cached rig must have 5
        // references: those three, the cache's and the local one. An uncached rig has no cache
        // reference, so 4 are enough, and c = 1 makes up the difference.
        if (rig->refCount + c == a + b + 2)
        {
            rig->releasable = 1;
            if (!cached)
            {
                // With no cache entry to find it by again, an unused rig is also dropped from the
                // bindings and the block library. A cached one is only marked releasable.
                ReleaseBindingsOfRig(rig, -1);
                if (procedural)
                    procedural->RemoveSkeleton(rig, -1);
            }
        }
        rig->Release();
    }

    const int32_t index = creature->mWorldIndex;
    // The stored index is trusted only if its slot really holds this creature; otherwise the whole
    // list is searched.
    if (index >= 0 && size_t(index) < mCreatures.size() && mCreatures[size_t(index)] == creature)
        mCreatures[size_t(index)] = nullptr;
    else
        for (cAnimatedCreature*& entry : mCreatures)
            if (entry == creature)
                entry = nullptr;
    // The one reference of a creature is its holder's: a creature destroyed by the world's
    // shutdown stays an empty shell until its holder lets it go.
    creature->mWorld = nullptr;
}
