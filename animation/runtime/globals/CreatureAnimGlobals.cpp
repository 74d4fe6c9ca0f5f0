/*
 * Caches loaded animations and their bindings to rigs, holding a counted reference to what it
 * stores. InitAnimGlobals creates the shared state behind gGlobals, and while that is null the
 * cache functions find nothing and change nothing. LoadAnimationCached goes from id to cache slot,
 * loads from a file or through LoadAnimationById on a miss, stamps the result and lets
 * EvictAnimations trim the cache by stamp. Eviction goes through ReleaseAnimation, so an animation
 * leaves together with its bindings. The budget, the installed source and the solver settings live
 * outside gGlobals and outlast a shutdown.
 */
#include "animation/runtime/globals/CreatureAnimGlobals.h"

#include "animation/procedural/BodySolverRecords.h"
#include "animation/procedural/ProceduralAnimServices.h"
#include "animation/runtime/binding/AnimBinding.h"
#include "animation/runtime/bodies/AnimInstance.h"
#include "animation/runtime/clips/AnimIOStream.h"
#include "animation/runtime/clips/AnimReader.h"
#include "animation/runtime/clips/AnimUseStamp.h"
#include "animation/runtime/clips/Animation.h"
#include "animation/runtime/bodies/CreatureAttachment.h"
#include "animation/runtime/globals/IAnimationSource.h"
#include "animation/runtime/resources/ResourceRecords.h"
#include "animation/runtime/rigs/CreatureRig.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/IDatabase.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <queue>

namespace {

// Not owned: whoever installs the source must remove it before destroying it.
IAnimationSource* gAnimationSource = nullptr;

constexpr uint32_t kCreatureAnimPropertyList = 0x1347BA4Du;

std::unique_ptr<CreatureAnimGlobals> gGlobals;
// Kept outside the globals, so it can be set before they come up and survives their shutdown.
uint32_t gAnimationBudget = kDefaultAnimationBudget;
// Not reset at shutdown, so repeated starts log the absence once per process.
bool gReportedNoProcedural = false;

ProceduralAnim::IProceduralAnimServices* Procedural()
{
    return ProceduralAnim::GetProceduralAnimServices();
}

// Both settings are reset before the list is looked up, so a missing manager or list leaves
// defaults rather than values from an earlier start. The threshold then stays 0.
void ReadBindingThreshold()
{
    SetBindingThreshold(0.0f);
    ProceduralAnim::SolverSettings() = ProceduralAnim::BodySolverSettings();
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(kCreatureAnimPropertyList, 0, list) || !list)
        return;
    float value = 0.0f;
    if (cPropertyList::GetFloat(list, kBindingThresholdProperty, value))
        SetBindingThreshold(value);
    // The body solver's variants: each 0 when its property is missing or of another type.
    ProceduralAnim::BodySolverSettings& solver = ProceduralAnim::SolverSettings();
    const auto readSetting = [list](uint32_t id) {
        int32_t setting = 0;
        return cPropertyList::GetInt32(list, id, setting) ? setting : 0;
    };
    solver.solverBendMode = readSetting(ProceduralAnim::kSolverBendModeProperty);
    solver.solverCachedMode = readSetting(ProceduralAnim::kSolverCachedModeProperty);
    solver.solverLinearRange = readSetting(ProceduralAnim::kSolverLinearRangeProperty);
    // The lookup handed over a counted list; this gives it back once the last setting is read.
    list->Release();
}

// Drops both references and blanks the entry, so releasing the same entry twice does no harm.
void ReleaseBindingEntry(BindingCacheEntry& entry)
{
    if (entry.binding)
        entry.binding->Release();
    if (entry.rig)
        entry.rig->Release();
    entry = BindingCacheEntry();
}

cAnimation* ReadAnimationBytes(const uint8_t* data, size_t size, uint32_t id)
{
    AnimMemoryStream stream(std::vector<uint8_t>(data, data + size));
    return ReadAnimation(stream, nullptr, id);
}

} // namespace

bool InitAnimGlobals()
{
    // A repeated call reads no settings again and loads no definitions.
    if (gGlobals)
        return true;
    gGlobals = std::make_unique<CreatureAnimGlobals>();
    OpenAttachmentPool();
    ReadBindingThreshold();
    ProceduralAnim::IProceduralAnimServices* procedural = Procedural();
    if (!procedural)
    {
        if (!gReportedNoProcedural)
            AppLog("procedural animation: absent, skipped (its block library is not built yet)");
        gReportedNoProcedural = true;
        return true;
    }
    if (!procedural->LoadPartCapabilities())
    {
        // Undoes the steps above, the attachment pool included, so a failed start leaves gGlobals
        // null and a later call can try again from the beginning.
        ShutdownAnimGlobals();
        return false;
    }
    return true;
}

// The order matters: the globals must still exist while the caches and instances are released, so
// gGlobals is reset last. A second call returns at once.
void ShutdownAnimGlobals()
{
    if (!gGlobals)
        return;
    // Procedural animation empties first: the players its block library gives back reach the
    // pool before the pool lets its instances go.
    if (ProceduralAnim::IProceduralAnimServices* procedural = Procedural())
        procedural->ClearProcedural();
    FreeAnimCaches();
    for (cAnimInstance* instance : gGlobals->animInstances)
        if (instance)
            instance->Release();
    gGlobals->animInstances.clear();
    gGlobals->gaitCache.clear();
    CloseAttachmentPool();
    gGlobals.reset();
}

CreatureAnimGlobals* GetAnimGlobals()
{
    return gGlobals.get();
}

void FreeAnimCaches()
{
    if (!gGlobals)
        return;
    // Emptied before the releases run, so that nothing released reaches a half-emptied map.
    std::map<uint32_t, cAnimation*> animations;
    animations.swap(gGlobals->animationCache);
    std::map<uint32_t, cAnimation*> held;
    held.swap(gGlobals->heldAnimations);
    std::map<BindingCacheKey, BindingCacheEntry> bindings;
    bindings.swap(gGlobals->bindingCache);
    // The byte count covers the animation cache, which is now empty, so the two stay in step.
    gGlobals->cachedBytes = 0;
    for (auto& [key, entry] : bindings)
        ReleaseBindingEntry(entry);
    for (auto& [id, animation] : animations)
        if (animation)
            animation->Release();
    for (auto& [id, animation] : held)
        if (animation)
            animation->Release();
}

// Bindings are keyed by animation id and not by pointer, so an animation loaded again under the
// same id finds the binding that was kept.
void FlushLoadedAnimations()
{
    if (!gGlobals)
        return;
    std::map<uint32_t, cAnimation*> animations;
    animations.swap(gGlobals->animationCache);
    std::map<uint32_t, cAnimation*> held;
    held.swap(gGlobals->heldAnimations);
    gGlobals->cachedBytes = 0;
    for (auto* map : {&animations, &held})
        for (auto& [id, animation] : *map)
            if (animation)
                animation->Release();
}

uint32_t GetAnimationBudget()
{
    return gAnimationBudget;
}

// Evicts nothing by itself: a lower budget takes effect at the next load or the next call of
// EvictAnimations.
void SetAnimationBudget(uint32_t bytes)
{
    gAnimationBudget = bytes;
}

cAnimation* LoadAnimationCached(const char* path, uint32_t id, const char* name)
{
    if (!gGlobals)
        return nullptr;
    if (id == 0)
    {
        if (!path)
            return nullptr;
        char full[PATH_MAX];
        // Resolving the path first gives one file the same id however its path is spelled. A path
        // that cannot be resolved is hashed as it was given.
        const char* resolved = realpath(path, full) ? full : path;
        // The id is taken over at most 511 characters of the full path.
        char hashed[512];
        const size_t kept = std::min(std::strlen(resolved), sizeof hashed - 1);
        std::memcpy(hashed, resolved, kept);
        hashed[kept] = '\0';
        id = Zo::StdC::FNV1HashString8NoCase(hashed);
    }
    // Indexing the map creates a null entry for an unknown id. A null entry counts as a miss
    // below, so an id that failed before is tried again on each call.
    cAnimation*& slot = gGlobals->animationCache[id];
    cAnimation* animation = slot;
    if (!animation)
    {
        animation = path ? LoadAnimationFile(path, id) : LoadAnimationById(id);
        // The globals are checked again and the slot is looked up again because the load runs
        // other code, which may have changed either of them.
        if (!gGlobals)
            return nullptr;
        cAnimation*& entry = gGlobals->animationCache[id];
        // The new reference is taken before the old entry's is dropped, so the animation survives
        // even if the load had already cached this same object.
        if (animation)
            animation->AddRef();
        if (entry)
        {
            // Takes the replaced block out of the total, stopping at 0 because the unsigned count
            // would otherwise wrap.
            gGlobals->cachedBytes -= std::min(gGlobals->cachedBytes, entry->BlockSize());
            entry->Release();
        }
        entry = animation;
        if (!animation)
        {
            EvictAnimations(nullptr);
            return nullptr;
        }
        // The name is applied on a fresh load only; a cache hit ignores it. A name too long for
        // the header field is cut to fit.
        if (name)
            std::snprintf(animation->Header().name, sizeof animation->Header().name, "%s", name);
        gGlobals->cachedBytes += animation->BlockSize();
    }
    // Stamped on hits as well as loads, and before evicting, so that the animation just asked for
    // ranks as the most recently used.
    animation->Header().useStamp = TakeNextUseStamp();
    EvictAnimations(animation);
    return animation;
}

// Leaves the use stamp alone, so looking an animation up does not protect it from eviction. An id
// whose load failed gives null, the same as an unknown one.
cAnimation* FindCachedAnimation(uint32_t id)
{
    if (!gGlobals)
        return nullptr;
    const auto found = gGlobals->animationCache.find(id);
    return found == gGlobals->animationCache.end() ? nullptr : found->second;
}

// Evicts the least recently used first. With a budget of 100 and three animations of 40 bytes, the
// total of 120 is over, so the target is 60: the oldest goes (80 left), then the next (40 left),
// and the loop stops.
void EvictAnimations(const cAnimation* keep)
{
    if (!gGlobals || gGlobals->cachedBytes <= gAnimationBudget)
        return;
    auto older = [](const cAnimation* a, const cAnimation* b) {
        return a->Header().useStamp > b->Header().useStamp; // the smallest stamp on top
    };
    std::priority_queue<cAnimation*, std::vector<cAnimation*>, decltype(older)> heap(older);
    // The heap is a snapshot of the cache, so entries can be erased from the map while it is
    // worked through. Entries of failed loads are skipped, since they have no stamp to compare.
    for (const auto& [id, animation] : gGlobals->animationCache)
        if (animation)
            heap.push(animation);
    const uint32_t target = uint32_t(double(gAnimationBudget) * 0.6);
    // Stops with one animation left in the heap, so the newest stays even if it alone exceeds the
    // budget. The globals are tested on each pass in case a release took them down.
    while (gGlobals && gGlobals->cachedBytes > target && heap.size() >= 2)
    {
        cAnimation* oldest = heap.top();
        heap.pop();
        if (oldest != keep)
            ReleaseAnimation(oldest, -1);
    }
}

// The limit is shared: with maxCount 3 and two procedural uses purged, at most one binding goes.
// The cache entry is outside the limit and is dropped even when bindings remain.
int32_t ReleaseAnimation(cAnimation* animation, int32_t maxCount)
{
    if (!gGlobals || !animation)
        return 0;
    const uint32_t limit = maxCount < 0 ? UINT32_MAX : uint32_t(maxCount);
    uint32_t removed = 0;
    if (ProceduralAnim::IProceduralAnimServices* procedural = Procedural())
        removed = uint32_t(std::max(0, procedural->PurgeAnimation(animation, maxCount)));
    // Read up front, while the cache still holds its reference; the release further down may be
    // the last one.
    const uint32_t id = animation->Header().instanceId;
    std::map<BindingCacheKey, BindingCacheEntry>& bindings = gGlobals->bindingCache;
    for (auto it = bindings.begin(); it != bindings.end() && removed < limit;)
    {
        if (it->second.animationId == id && it->second.binding)
        {
            // Copied out because erasing destroys the map's entry; the references are dropped only
            // once the entry is out of the map.
            BindingCacheEntry entry = it->second;
            it = bindings.erase(it);
            ReleaseBindingEntry(entry);
            ++removed;
        }
        else
            ++it;
    }
    int32_t entries = 0;
    std::map<uint32_t, cAnimation*>& cache = gGlobals->animationCache;
    for (auto it = cache.begin(); it != cache.end();)
    {
        if (it->second == animation)
        {
            // The block size has to be read before the release, which may free the animation.
            gGlobals->cachedBytes -= std::min(gGlobals->cachedBytes, animation->BlockSize());
            it = cache.erase(it);
            ++entries;
            animation->Release();
        }
        else
            ++it;
    }
    return int32_t(removed) + entries;
}

bool FindBinding(const cCreatureRig* rig, uint32_t animationId, cAnimBinding** out)
{
    if (out)
        *out = nullptr;
    if (!gGlobals)
        return false;
    const auto found = gGlobals->bindingCache.find({rig, animationId});
    if (found == gGlobals->bindingCache.end())
        return false;
    if (out)
    {
        *out = found->second.binding;
        if (*out)
            (*out)->AddRef();
    }
    return true;
}

// The pair is looked up by the animation's instance id. A hit returns the reference FindBinding
// already took, so no second one is added here.
cAnimBinding* GetBinding(cCreatureRig* rig, cAnimation* animation)
{
    if (!gGlobals || !animation)
        return nullptr;
    const uint32_t id = animation->Header().instanceId;
    cAnimBinding* binding = nullptr;
    if (FindBinding(rig, id, &binding) && binding)
        return binding;
    binding = new cAnimBinding;
    // This reference is the caller's. If the build fails it is the only one, so releasing it frees
    // the binding and nothing is cached.
    binding->AddRef();
    if (!BuildAnimBinding(animation, rig, *binding))
    {
        binding->Release();
        return nullptr;
    }
    BindingCacheEntry& entry = gGlobals->bindingCache[{rig, id}];
    ReleaseBindingEntry(entry);
    entry.rig = rig;
    // The entry holds the rig too, so the pointer used in the key stays valid for as long as the
    // entry exists.
    rig->AddRef();
    entry.animationId = id;
    entry.binding = binding;
    binding->AddRef();
    return binding;
}

int32_t CountBindingsOfRig(const cCreatureRig* rig)
{
    if (!gGlobals)
        return 0;
    int32_t count = 0;
    for (const auto& [key, entry] : gGlobals->bindingCache)
        if (key.rig == rig)
            ++count;
    return count;
}

// Like ReleaseAnimation, procedural uses count against maxCount first and bindings take what is
// left; a negative maxCount means no limit.
int32_t ReleaseBindingsOfRig(const cCreatureRig* rig, int32_t maxCount)
{
    if (!gGlobals)
        return 0;
    const uint32_t limit = maxCount < 0 ? UINT32_MAX : uint32_t(maxCount);
    uint32_t removed = 0;
    if (ProceduralAnim::IProceduralAnimServices* procedural = Procedural())
        removed = uint32_t(std::max(0, procedural->RemoveSkeleton(rig, maxCount)));
    std::map<BindingCacheKey, BindingCacheEntry>& bindings = gGlobals->bindingCache;
    for (auto it = bindings.begin(); it != bindings.end() && removed < limit;)
    {
        if (it->first.rig == rig)
        {
            BindingCacheEntry entry = it->second;
            it = bindings.erase(it);
            ReleaseBindingEntry(entry);
            ++removed;
        }
        else
            ++it;
    }
    return int32_t(removed);
}

IAnimationSource* RunningAnimationSource()
{
    return gAnimationSource;
}

void InstallAnimationSource(IAnimationSource* source)
{
    gAnimationSource = source;
}

cAnimation* ReadAnimationFromMemory(Zo::IO::MemoryStream* stream, uint32_t id)
{
    if (!stream)
        return nullptr;
    return ReadAnimationBytes(static_cast<const uint8_t*>(stream->GetData()), stream->GetSize(), id);
}

// Prefers the bytes of a background load and waits for them if they are unfinished. Bytes that
// arrived but could not be read give null, without a second attempt from the resource.
cAnimation* LoadAnimationById(uint32_t id)
{
    IAnimationSource* manager = RunningAnimationSource();
    cAnimation* animation = nullptr;
    bool fromPending = false;
    if (manager && manager->HasPendingLoad(id))
    {
        fromPending = true;
        animation = ReadAnimationFromMemory(manager->GetPendingLoadData(id, true), id);
        // A load that finished without its bytes: read the resource here.
        if (!manager->GetPendingLoadData(id, true))
            fromPending = false;
    }
    if (!fromPending)
    {
        if (IDatabaseRecord* record = OpenResource({id, kAnimationResourceType, 0}))
        {
            // The bytes are copied out whole, so the record can be closed before they are parsed.
            const std::vector<uint8_t> bytes = ReadWholeStream(record->GetStream());
            CloseResource(record);
            animation = ReadAnimationBytes(bytes.data(), bytes.size(), id);
        }
    }
    // Cancelled only after parsing, because the stream read above belongs to the pending load.
    if (manager && manager->HasPendingLoad(id))
        manager->CancelAnimationRequest(id);
    return animation;
}
