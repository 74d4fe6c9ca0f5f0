#pragma once
// Animation events: the 96-byte event records of the animation resources (read through
// accessors, little-endian), which events of a crossed key fire, the parameters they carry,
// how their targets resolve to a creature instance and joints, which entries each target's
// filter lets through, and the dispatch of an event's action by kind.
//
// Flags word: kind in bits 0-2 and 17 (kind bit 3); 3 suppressible; 8-9 and 18-19 the types of
// parameters 1 and 2 (0 the caller's default, 1 integer, 2 float, 3 channel key); 10 forced
// sound; 15 the second point only from a matching turn target; 16 and 21 effect options; 22
// kinds 4 and 5 over every event instance; 24 test the skeleton predicates; 25 fire with the
// probability of parameter 2. Target word: bits 0-3 type, 4-6 filter mode, 14 link
// requirement, 22-27 three instance-state tests; the rest are placement options.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

namespace ProceduralAnim::Events {

constexpr size_t kAnimEventSize = 96;
constexpr int32_t kMaxTargetJoints = 255;

// The bits of value selected by mask, packed lowest first.
uint32_t PackBits(uint32_t value, uint32_t mask);
constexpr uint32_t kKindBits = 0x20007u;

class AnimEventView
{
public:
    // A view of the record at the start of bytes (at least kAnimEventSize of them).
    explicit AnimEventView(std::span<const uint8_t> bytes) : mBytes(bytes.data()) {}

    uint32_t Flags() const { return Word(0); }
    int32_t Kind() const { return int32_t(PackBits(Flags(), kKindBits)); }
    // Target words and keys: 0 place, 1 turn, 2 size, 3 scope.
    uint32_t TargetWord(int32_t which) const { return Word(size_t(4 + 12 * which)); }
    uint32_t TargetKey(int32_t which, int32_t half) const { return Word(size_t(8 + 12 * which + 4 * half)); }
    int32_t CaseValue() const { return int32_t(Word(52)); }
    uint32_t InstanceTag() const { return Word(56); }
    uint32_t Id() const { return Word(60); }
    uint32_t NameSlot() const { return Word(64); } // a 32-bit offset slot the loader resolves
    uint32_t Parameter1() const { return Word(68); }
    float LevelThreshold() const;
    uint32_t Parameter2() const { return Word(76); }
    uint32_t ConditionMask() const { return Word(80); }
    uint32_t ConditionValues() const { return Word(84); }
    // The record's first byte (the animation resolves its name through it).
    const uint8_t* Bytes() const { return mBytes; }

private:
    uint32_t Word(size_t offset) const;
    const uint8_t* mBytes;
};

// A parameter: class 0 is parameter 1 (type bits 8-9), class 1 parameter 2 (bits 18-19).
// channelValue answers a channel key on the target joint (false when absent).
float GetEventParameter(uint32_t flags, int32_t parameterClass, uint32_t raw, float fallback,
                        const std::function<bool(uint32_t key, float& value)>& channelValue);

// What deciding which events of a key fire needs of the creature and the program.
struct EventListContext
{
    bool suppress = false;
    uint32_t kindMask = 0;
    float level = 0;
    int32_t caseValue = 0;
    // The skeleton's predicates of the mask against the values.
    std::function<bool(uint32_t mask, uint32_t values)> predicates;
    // A uniform number in [0, 1).
    std::function<float()> random;
};

// Runs the events of one key (count records from bytes) that fire, in order, through run.
// Returns how many ran.
int32_t RunEventList(std::span<const uint8_t> bytes, int32_t count, const EventListContext& context,
                     const std::function<void(const AnimEventView&)>& run);

// A resolved target: its instance (opaque, null for none), the number of combinations and the
// joints (a single -1 for none); multi lists give one target per entry.
struct EventTarget
{
    const void* instance = nullptr;
    int32_t count = 0;
    int32_t joints[kMaxTargetJoints] = {-1};
    int32_t jointCount = 1;
    bool multi = false;
};

// What target resolution needs of the event's own instance.
struct EventTargetSource
{
    const void* instance = nullptr;
    int32_t linkMode = 0;             // 2: linked to another instance
    const void* linkedInstance = nullptr;
    uint32_t linkKey[2] = {0, 0};
    // The joints of an instance matching a key (at most kMaxTargetJoints written).
    std::function<int32_t(const void* instance, const uint32_t key[2], int32_t* out)> findJoints;
    // The three state bytes of an instance: 0 the third state byte, 1 the epic byte, 2 the first.
    std::function<bool(const void* instance, int32_t which)> stateByte;
};

void ResolveEventTarget(const EventTargetSource& source, const uint32_t key[2], uint32_t targetWord, int32_t argA,
                        int32_t argB, EventTarget& out);

// Whether the entry at index i of a target's list passes the target word's filter.
bool EntryPasses(uint32_t targetWord, int32_t i, int32_t entry, int32_t selector, int32_t placeJoint);

// Where one combination of an event's targets was placed: the place target's instance and
// joint (the event's own), the scope target's, and the placed values.
struct PlacedEvent
{
    const void* instance = nullptr;
    int32_t joint = -1;
    const void* scopeInstance = nullptr;
    int32_t scopeJoint = -1;
    bool hasScope = false;
    float position[3] = {0, 0, 0};
    float secondPoint[3] = {0, 0, 0};
    float orientation[4] = {0, 0, 0, 1};
    float scale = 1;
    float randomPoint[3] = {0, 0, 0};
};

// The actions of the event kinds, as the creature runtime, audio, effects, the message server
// and gameplay provide them.
class IEventActions
{
public:
    virtual ~IEventActions() = default;
    // Kind 0: plays the named sound; true when a sound started (an event instance records it).
    virtual bool PlaySound(const AnimEventView& event, uint32_t name, const PlacedEvent& at, bool forced) = 0;
    // Kind 1: creates the effect at the place (for the scope placement when there is one).
    virtual bool CreateEffect(const AnimEventView& event, const PlacedEvent& at) = 0;
    // Kind 2: false when there is no output buffer or it is full.
    virtual bool AppendOutput(uint32_t id, int32_t joint, uint32_t parameter1) = 0;
    // Kind 3: pushes the force into a joint of the scope instance (last argument 1.5).
    virtual void PushImpulse(const void* instance, int32_t joint, const float force[3], float last) = 0;
    // Kinds 4 and 5: over the event instances of the player (of the whole instance with all).
    virtual void StopEventInstances(uint32_t tag, bool all) = 0;
    virtual void SetEventInstanceValue(uint32_t tag, bool all, uint32_t value) = 0;
    // Kind 6.
    virtual void SetAudioProperty(uint32_t id, float value) = 0;
    // Kind 7.
    virtual void FootStep(const void* instance, int32_t joint, float value) = 0;
    // Kind 8.
    virtual void SelectGait(uint32_t name, int32_t slot, float weight) = 0;
    // Kind 9: six words: id, name, owner, joint, parameter 1, parameter 2 (a host may send the
    // name and the owner as the pointers they stand for).
    virtual void PostMessage(const uint32_t words[6]) = 0;
    // Kind 11 (nothing when the instance has no callback).
    virtual void Callback(uint32_t id, float parameter1, float parameter2) = 0;
    // The owner word of the event's instance (kind 9).
    virtual uint32_t OwnerWord() { return 0; }
    // The value of a channel key on a joint of an instance (null: the event's own), the root
    // standing in for a joint the instance does not have; false when the key is absent
    // (parameters of type 3).
    virtual bool ChannelValue(const void* instance, int32_t joint, uint32_t key, float& value)
    {
        (void)instance;
        (void)joint;
        (void)key;
        (void)value;
        return false;
    }
};

struct PlacementInstance;

// What running an event needs beyond its actions: the placement view of a resolved instance
// (null for none) and the instance's event joint selector (-1 for none).
class IEventHost : public IEventActions
{
public:
    virtual const PlacementInstance* Placement(const void* instance) = 0;
    virtual int32_t JointSelector() { return -1; }
};

// Resolves the event's scope, place, turn and size targets (a turn or size target equal to an
// earlier one is not resolved again), places every combination of their entries that passes
// the filters (Part of the event placement) and executes the event for each; kinds 1 and 3
// run once per scope entry that passes the scope's filter (once without a filter for a scope
// without entries). index is the binding's own index. Returns the number of executions.
int32_t RunEvent(const AnimEventView& event, const EventTargetSource& source, const PlacementInstance* own,
                 int32_t argA, int32_t argB, int32_t index, IEventHost& host);

// The action of one kind for one combination of targets. Kind 11 reads parameter 2 with the
// type bits of parameter 1, as stored animations have it. A sound or gait event without a
// name, and an impulse without a direction, do nothing; kinds 10 and 12 to 15 do nothing.
void ExecuteEvent(const AnimEventView& event, const PlacedEvent& at, IEventActions& actions);

} // namespace ProceduralAnim::Events
