/*
 * Holds the live pointers behind arena records whose own slots have room for nothing wider than a
 * 32-bit reference. They sit in one map, keyed by record address and guarded by one mutex. Loading
 * resolves a record's slots and fills its entry, the setters change the entry, saving turns the
 * entry back into references inside the record, and release erases it. A float evaluator
 * additionally needs a blender as pose source: running it updates the blender if stale, then
 * copies pose values to the output array. The registration function hooks these steps into the
 * type registry, so it has to run before arenas with these types are loaded or saved.
 */
#include "graphics/world/ArenaAnimationRecords.h"

#include "graphics/core/system/VertexDataRecord.h"
#include "graphics/world/AnimationBlender.h"
#include "platform/src/core/Arena.h"
#include "platform/src/core/ArenaContext.h"
#include "platform/src/core/TypeRegistry.h"

#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

using EvaluateFn = int (*)(float*, const FloatEvaluator*);

// What a record's links name, and an evaluator's run-time state.
struct Links
{
    // Shared by two record types, so the record's own type decides how the pointer is cast.
    void* target = nullptr;             // A: the link at 60; B: the pair array
    // May be shorter than the record's count; readers treat a missing element as null.
    std::vector<void*> pairs;           // B: each pair's bone map
    float* output = nullptr;            // evaluator
    void* second = nullptr;             // evaluator
    AnimationBlender* source = nullptr; // evaluator
    EvaluateFn evaluate = nullptr;      // evaluator
};

// Guards gLinks. It is not recursive, so code holding it must not call the getters, setters or
// evaluation functions here, which lock it themselves.
std::mutex gMutex;
// The key is a bare address, so an entry left after its record is gone would be taken for that of
// a new record at the same place.
std::unordered_map<const void*, Links> gLinks;

// The caller must hold gMutex, and keep holding it for as long as it uses the returned entry.
Links* Find(const void* record)
{
    auto it = gLinks.find(record);
    return it == gLinks.end() ? nullptr : &it->second;
}

// The reference of pointer (kNoReference for null); false when the arena cannot name it.
bool ToReference(const void* pointer, tz::core::ArenaContext* c, uint32_t* slot)
{
    *slot = tz::core::kNoReference;
    // Null is a valid link and counts as success, with the slot already set to kNoReference.
    if (!pointer)
        return true;
    if (c->arena && c->arena->MakeReference(pointer, slot))
        return true;
    *slot = tz::core::kNoReference;
    // The save callbacks ignore the returned bool, so this flag is what carries the failure out to
    // the saver.
    c->failed = true;
    return false;
}

// What reference names (null for kNoReference), with the bytes after it; false when a
// non-null reference names nothing.
bool FromReference(uint32_t reference, tz::core::ArenaContext* c, void** out, uint32_t* available)
{
    *out = nullptr;
    *available = 0;
    // Success with a null pointer and 0 bytes; a caller that needs an array must still test for
    // null.
    if (reference == tz::core::kNoReference)
        return true;
    if (!c->arena)
        return false;
    *out = c->arena->Resolve(reference, available);
    return *out != nullptr;
}

} // namespace

void* GetArenaRecordATarget(const ArenaRecordA* record)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const Links* l = Find(record);
    return l ? l->target : nullptr;
}

const ArenaRecordPair* GetArenaRecordBPairs(const ArenaRecordB* record)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const Links* l = Find(record);
    return l ? static_cast<const ArenaRecordPair*>(l->target) : nullptr;
}

void* GetArenaRecordBBoneMap(const ArenaRecordB* record, uint32_t pair)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const Links* l = Find(record);
    // An unknown record and a pair beyond the list both give null.
    return l && pair < l->pairs.size() ? l->pairs[pair] : nullptr;
}

float* GetFloatEvaluatorOutput(const FloatEvaluator* record)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const Links* l = Find(record);
    return l ? l->output : nullptr;
}

void* GetFloatEvaluatorSecond(const FloatEvaluator* record)
{
    std::lock_guard<std::mutex> lock(gMutex);
    const Links* l = Find(record);
    return l ? l->second : nullptr;
}

void SetArenaRecordATarget(const ArenaRecordA* record, void* target)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Indexing creates the entry when the record has none, so a record built at run time needs no
    // load step first.
    gLinks[record].target = target;
}

void SetArenaRecordBPairs(const ArenaRecordB* record, ArenaRecordPair* pairs)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLinks[record].target = pairs;
}

void SetFloatEvaluatorLinks(const FloatEvaluator* record, float* output, void* second)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Links& l = gLinks[record];
    l.output = output;
    l.second = second;
}

void SetArenaRecordBBoneMap(const ArenaRecordB* record, uint32_t pair, void* boneMap)
{
    std::lock_guard<std::mutex> lock(gMutex);
    Links& l = gLinks[record];
    // The list grows on demand and does not shrink: setting pair 3 on an empty list makes four
    // elements, with 0 to 2 null.
    if (pair >= l.pairs.size())
        l.pairs.resize(size_t(pair) + 1, nullptr);
    l.pairs[pair] = boneMap;
}

tz::core::ArenaContext* UnfixArenaRecordA(void* object, tz::core::ArenaContext* context)
{
    auto* r = static_cast<ArenaRecordA*>(object);
    // The getter has released the mutex by the time the arena is asked for a reference.
    ToReference(GetArenaRecordATarget(r), context, &r->target);
    return context;
}

tz::core::ArenaContext* UnfixArenaRecordB(void* object, tz::core::ArenaContext* context)
{
    auto* r = static_cast<ArenaRecordB*>(object);
    // The links are copied out under the lock so that the arena calls below run without it.
    std::vector<void*> pairs;
    void* array = nullptr;
    {
        std::lock_guard<std::mutex> lock(gMutex);
        if (const Links* l = Find(r)) {
            pairs = l->pairs;
            array = l->target;
        }
    }
    auto* live = static_cast<ArenaRecordPair*>(array);
    // The references go straight into the live pair array. A pair with no element in the list gets
    // kNoReference, and a null array skips the loop whatever the count is.
    for (uint32_t i = 0; live && i < r->count; ++i)
        ToReference(i < pairs.size() ? pairs[i] : nullptr, context, &live[i].boneMap);
    ToReference(array, context, &r->pairs);
    return context;
}

tz::core::ArenaContext* UnfixFloatEvaluator(void* object, tz::core::ArenaContext* context)
{
    auto* r = static_cast<FloatEvaluator*>(object);
    ToReference(GetFloatEvaluatorOutput(r), context, &r->output);
    ToReference(GetFloatEvaluatorSecond(r), context, &r->second);
    // These two slots are cleared so that the image holds no run-time values; the working source
    // and function stay in the side table.
    r->source = 0;
    r->callback = 0;
    return context;
}

int ResolveArenaRecordA(void* object, tz::core::ArenaContext* context)
{
    // A record placed off its alignment in a damaged image is refused before it is read.
    if (!object || !context || context->currentSize < sizeof(ArenaRecordA) || uintptr_t(object) % alignof(ArenaRecordA) != 0)
        return 0;
    auto* r = static_cast<ArenaRecordA*>(object);
    void* target;
    uint32_t available;
    if (!FromReference(r->target, context, &target, &available))
        return 0;
    // Locked after the arena call, and reached on success alone, so a refused record leaves the
    // table as it was.
    std::lock_guard<std::mutex> lock(gMutex);
    gLinks[r].target = target;
    return 1;
}

int ResolveArenaRecordB(void* object, tz::core::ArenaContext* context)
{
    // A record placed off its alignment in a damaged image is refused before it is read.
    if (!object || !context || context->currentSize < sizeof(ArenaRecordB) || uintptr_t(object) % alignof(ArenaRecordB) != 0)
        return 0;
    auto* r = static_cast<ArenaRecordB*>(object);
    void* array;
    uint32_t available;
    if (!FromReference(r->pairs, context, &array, &available))
        return 0;
    // The product is taken in 64 bits so a huge count cannot wrap past the test: 0x20000000 pairs
    // of 8 bytes make 2^32, which 32 bits would hold as 0. A count of 0 is accepted with a null
    // array.
    if (r->count && (!array || uint64_t(r->count) * sizeof(ArenaRecordPair) > available))
        return 0;
    // Built aside and stored at the end, so a bad pair halfway through leaves no half-filled
    // entry.
    Links links;
    links.target = array;
    const auto* pairs = static_cast<const ArenaRecordPair*>(array);
    for (uint32_t i = 0; i < r->count; ++i) {
        void* map;
        uint32_t mapBytes;
        if (!FromReference(pairs[i].boneMap, context, &map, &mapBytes))
            return 0;
        links.pairs.push_back(map);
    }
    std::lock_guard<std::mutex> lock(gMutex);
    // Replaces the whole entry, including pair links set before the load.
    gLinks[r] = std::move(links);
    return 1;
}

int ResolveFloatEvaluator(void* object, tz::core::ArenaContext* context)
{
    // A record placed off its alignment in a damaged image is refused before it is read.
    if (!object || !context || context->currentSize < sizeof(FloatEvaluator) || uintptr_t(object) % alignof(FloatEvaluator) != 0)
        return 0;
    auto* r = static_cast<FloatEvaluator*>(object);
    void* output;
    void* second;
    uint32_t outputBytes, secondBytes;
    if (!FromReference(r->output, context, &output, &outputBytes) ||
        !FromReference(r->second, context, &second, &secondBytes))
        return 0;
    // Each output takes 4 bytes, so a count of 10 needs 40 bytes from the output's start to the
    // end of what the arena reports available.
    if (r->count && (!output || uint64_t(r->count) * 4 > outputBytes))
        return 0;
    std::lock_guard<std::mutex> lock(gMutex);
    // Assigns three fields instead of replacing the entry, so a source set earlier survives.
    Links& l = gLinks[r];
    l.evaluate = EvaluateFloatOutputs;
    l.output = static_cast<float*>(output);
    l.second = second;
    return 1;
}

void ReleaseArenaRecord(void* object)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // Erasing a record that has no entry does nothing.
    gLinks.erase(object);
}

bool RegisterArenaAnimationTypes()
{
    struct Type
    {
        uint32_t id;
        tz::core::TypeRecord::UnfixFn unfix;
        tz::core::TypeRecord::FixupFn fixup;
    };
    const Type types[] = {{kArenaRecordATypeId, UnfixArenaRecordA, ResolveArenaRecordA},
                          {kArenaRecordBTypeId, UnfixArenaRecordB, ResolveArenaRecordB},
                          {kFloatEvaluatorTypeId, UnfixFloatEvaluator, ResolveFloatEvaluator}};
    // A failure stops the loop, but types handled before it keep their callbacks.
    for (const Type& t : types) {
        tz::core::TypeRecord* r = tz::core::TypeRegistry::FindOrAdd(t.id);
        if (!r)
            return false;
        r->Unfix = t.unfix;
        // The references written stay in the image; the live record keeps its links in
        // the side table, so nothing is restored after a save.
        r->Refix = nullptr;
        r->Fixup = t.fixup;
        // One function serves all three types because the table is keyed by address alone.
        r->Release = ReleaseArenaRecord;
    }
    return true;
}

void SetFloatEvaluatorSource(const FloatEvaluator* record, AnimationBlender* source)
{
    std::lock_guard<std::mutex> lock(gMutex);
    // The table stores the plain pointer and does not own the blender, which must stay alive while
    // evaluations can use it. Setting null makes later evaluations return 0.
    gLinks[record].source = source;
}

int EvaluateFloatOutputs(float* output, const FloatEvaluator* record)
{
    AnimationBlender* source;
    {
        // The lock covers the lookup alone; the pose is read after it is released.
        std::lock_guard<std::mutex> lock(gMutex);
        const Links* l = Find(record);
        if (!l || !l->source)
            return 0;
        source = l->source;
        // A buffer given by the caller takes precedence over the record's own output.
        if (!output)
            output = l->output;
    }
    if (!output)
        return 0;
    const PoseBuffer& pose = source->Pose();
    // The smaller count bounds both arrays. With 5 pose entries and a record count of 8, outputs 0
    // to 4 are written and 5 to 7 keep their old values.
    const uint32_t n = pose.count < record->count ? pose.count : record->count;
    for (uint32_t i = 0; i < n; ++i)
        output[i] = pose.Entry(i)[0];
    return 1;
}

int RunFloatEvaluator(const FloatEvaluator* record)
{
    AnimationBlender* source;
    EvaluateFn evaluate;
    {
        // Both pointers are copied out and the mutex released before the calls below, since the
        // evaluation locks it again and would otherwise deadlock.
        std::lock_guard<std::mutex> lock(gMutex);
        const Links* l = Find(record);
        if (!l || !l->evaluate || !l->source)
            return 0;
        source = l->source;
        evaluate = l->evaluate;
    }
    // The update must come before the evaluation, which reads the pose as it stands and does not
    // refresh it.
    if (!source->IsUpToDate())
        source->Update();
    // The null output makes the evaluation write to the record's own array.
    return evaluate(nullptr, record);
}

void ClearFloatOutputs(const FloatEvaluator* record)
{
    float* output = GetFloatEvaluatorOutput(record);
    // Without an output the loop ends before its first write.
    for (uint32_t i = 0; output && i < record->count; ++i)
        output[i] = 0;
}

bool ArenaHasType200AF(const tz::core::Arena* arena)
{
    if (!arena)
        return false;
    for (uint32_t i = 0; i < arena->EntryCount(); ++i) {
        tz::core::EntryInfo info;
        // An entry whose information cannot be read is skipped and the scan goes on.
        if (tz::core::Arena::GetEntryInfo(arena, i, &info) && info.typeId == kVertexDataTypeId)
            return true;
    }
    return false;
}
