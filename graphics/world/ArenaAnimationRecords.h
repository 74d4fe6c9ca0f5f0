#pragma once
// Three object types of the model arenas' animation data: ArenaRecordA (0xFF0000, a keyed
// marker record with one link at byte 60), ArenaRecordB (0xFF0001, an array of (key, link)
// pairs) and FloatEvaluator (0xFF0002, turns a pose of plain floats into an array of floats,
// such as morph weights; links at bytes 8 and 16). Their link slots are 32-bit arena
// references in the stored form and stay so in memory (kNoReference, -1, is null); what a
// slot names once loaded, and the evaluator's run-time state, live in a side table keyed
// by the record, filled by the post-load callbacks and dropped when the arena releases the
// record.

#include <cstddef>
#include <cstdint>

namespace tz::core {
class Arena;
struct ArenaContext;
} // namespace tz::core

class AnimationBlender;

inline constexpr uint32_t kArenaRecordATypeId = 0xFF0000;
inline constexpr uint32_t kArenaRecordBTypeId = 0xFF0001;
inline constexpr uint32_t kFloatEvaluatorTypeId = 0xFF0002;

struct ArenaRecordA
{
    int32_t key;
    uint32_t pad;
    double pointA[3];
    double pointB[3];
    uint32_t value;
    uint32_t target; // arena reference
};
static_assert(sizeof(ArenaRecordA) == 64 && offsetof(ArenaRecordA, pointA) == 8 &&
              offsetof(ArenaRecordA, value) == 56 && offsetof(ArenaRecordA, target) == 60);

struct ArenaRecordPair
{
    uint32_t key;
    uint32_t boneMap; // arena reference
};
static_assert(sizeof(ArenaRecordPair) == 8);

struct ArenaRecordB
{
    uint32_t pairs; // arena reference to count pairs
    uint32_t count;
};
static_assert(sizeof(ArenaRecordB) == 8);

struct FloatEvaluator
{
    uint32_t source;   // run-time only: the pose source is set through SetFloatEvaluatorSource
    uint32_t callback; // run-time only
    uint32_t output;   // arena reference to count floats
    uint32_t count;
    uint32_t second;   // arena reference
};
static_assert(sizeof(FloatEvaluator) == 20 && offsetof(FloatEvaluator, output) == 8 &&
              offsetof(FloatEvaluator, count) == 12 && offsetof(FloatEvaluator, second) == 16);

// What a loaded record's links name (null before it is resolved or when the slot is null).
void* GetArenaRecordATarget(const ArenaRecordA* record);
const ArenaRecordPair* GetArenaRecordBPairs(const ArenaRecordB* record);
void* GetArenaRecordBBoneMap(const ArenaRecordB* record, uint32_t pair);
float* GetFloatEvaluatorOutput(const FloatEvaluator* record);
void* GetFloatEvaluatorSecond(const FloatEvaluator* record);
// Links set at run time (written as references when the arena is saved).
void SetArenaRecordATarget(const ArenaRecordA* record, void* target);
void SetArenaRecordBPairs(const ArenaRecordB* record, ArenaRecordPair* pairs);
void SetArenaRecordBBoneMap(const ArenaRecordB* record, uint32_t pair, void* boneMap);
void SetFloatEvaluatorLinks(const FloatEvaluator* record, float* output, void* second);

// Save callbacks: each link becomes the reference of what it names (-1 for null); a link
// the arena cannot name marks the save failed. B converts its pairs, then its array.
tz::core::ArenaContext* UnfixArenaRecordA(void* object, tz::core::ArenaContext* context);
tz::core::ArenaContext* UnfixArenaRecordB(void* object, tz::core::ArenaContext* context);
tz::core::ArenaContext* UnfixFloatEvaluator(void* object, tz::core::ArenaContext* context);
// Post-load callbacks: resolve the slots through the arena; 0 when a non-null reference
// names nothing, when an array does not fit the object it lies in, or when a record is
// shorter than its type. B resolves its array first, then its pairs.
int ResolveArenaRecordA(void* object, tz::core::ArenaContext* context);
int ResolveArenaRecordB(void* object, tz::core::ArenaContext* context);
// Also installs EvaluateFloatOutputs as the evaluation; the output must hold count floats.
int ResolveFloatEvaluator(void* object, tz::core::ArenaContext* context);
// Drops a record's side entry (the arena's release callback of the three types).
void ReleaseArenaRecord(void* object);

// Registers the three types with their callbacks. False when the registry has no room.
bool RegisterArenaAnimationTypes();

// The evaluator's pose source: a blender whose entries' first floats become the outputs.
void SetFloatEvaluatorSource(const FloatEvaluator* record, AnimationBlender* source);
// Writes the first float of the source's entry i to output[i] (the evaluator's own output when
// null) for each entry of the source, but never more than the record's count. 1, or 0
// without a source or an output.
int EvaluateFloatOutputs(float* output, const FloatEvaluator* record);
// Brings the source up to date, then runs the evaluation (none before the record resolved).
int RunFloatEvaluator(const FloatEvaluator* record);
// Sets the record's count output floats to 0.
void ClearFloatOutputs(const FloatEvaluator* record);

// Whether an object of the arena is a vertex-data record (type 0x200AF).
bool ArenaHasType200AF(const tz::core::Arena* arena);
