#pragma once
// AnimationStateMachine: the animation states and meta states of the game, read from the
// LineScript definition files of the resource type 0x00339479 ("animState"). Both tables keep
// their entries inside the object and never rehash, so look-ups during play never allocate.
// The first definition of an id wins; an id names a state or a meta state, never both.

#include "Core/AxlKernel/memory/FixedHashMap.h"
#include "client/animation/AnimStateDefinitions.h"

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}
class cCreatureAnimState;
class cGameObject;

// The character-animation record of an object's definition: the gait overlay animation and the
// state ids of the base locomotion and the character overlays (0: not set).
struct cCharacterAnimation
{
    uint32_t gaitOverlay;
    uint32_t idleAnimState;
    uint32_t lobbyIdleAnimState;
    uint32_t specialIdleAnimState;
    uint32_t walkStopState;
    uint32_t victoryIdleAnimState;
    uint32_t combatIdleAnimState;
    uint32_t moveAnimState;
    uint32_t combatMoveAnimState;
    uint32_t overlayAnimStates[3];
};

namespace OV {
struct CharacterAnimation;
}
// The record's state ids and gait overlay as a definition's character-animation data gives them
// (each state key's instance is the state id); morphologyId gets the morphology key's instance.
cCharacterAnimation ReadCharacterAnimation(const OV::CharacterAnimation& data, uint32_t* morphologyId = nullptr);
// The record of the character-animation data that the object's noun names, or null when it
// names none; the record stays valid until the next call on the same thread.
const cCharacterAnimation* NounCharacterAnimation(const cGameObject* object);

// What the state machine asks of the world around a creature. The defaults read the current
// simulator (its generator, clock and frame time), the object's agent blackboard, attributes and
// hit points, and the character-animation record of the object's noun; the morphology and
// character ids and the game client's state answer "none" until the game client provides them.
struct AnimationWorld
{
    float (*randomFloat)();
    uint64_t (*timeMs)();
    bool (*morphologyId)(const cGameObject* object, uint32_t& id);
    bool (*characterId)(const cGameObject* object, uint32_t& id);
    // The character-animation record of the object's definition, or null.
    const cCharacterAnimation* (*characterAnimation)(const cGameObject* object);
    bool (*inCombat)(const cGameObject* object);        // the agent blackboard's combat flag
    float (*attribute)(const cGameObject* object, int32_t index);
    float (*hitPoints)(const cGameObject* object);
    // By default: the object has a locomotion component or is a creature (moved by its updates).
    bool (*locomotionFlag)(const cGameObject* object);
    float (*frameSeconds)();
    int32_t (*clientState)();                           // the game client's state number
    uint32_t defaultBaseState;
    uint32_t defaultWalkStopState;

    static AnimationWorld Default();
};

class AnimationStateMachine
{
public:
    static constexpr uint32_t kDefinitionType = 0x00339479u; // lower-case FNV-1 of "animState"
    static constexpr size_t kStatesInPlace = 128;
    static constexpr size_t kMetaStatesInPlace = 64;
    static constexpr const char* kAllocationTag = "OV_OrvelTarn/AnimationStateMachine";

    AnimationStateMachine();
    ~AnimationStateMachine();
    AnimationStateMachine(const AnimationStateMachine&) = delete;
    AnimationStateMachine& operator=(const AnimationStateMachine&) = delete;

    // Empties both tables and reads every definition file the resource manager lists; true
    // also when files had errors (each error ends its own file only).
    bool Init();
    void Clear();

    // Reads one definition text into the tables (on top of what they hold). False when the
    // text had an error; the blocks completed before it stay, the block it hit stores nothing.
    bool LoadStream(Zo::IO::IStream* stream, const char* name);
    bool LoadText(const char* text, size_t length, const char* name);

    const AnimState* FindAnimState(uint32_t id) const;
    const MetaAnimState* FindMetaAnimState(uint32_t id) const;
    size_t GetStateCount() const { return mStates.size(); }
    size_t GetMetaStateCount() const { return mMetaStates.size(); }

    // ---- requests and playback ----
    enum Slot : int32_t
    {
        kSlotMain = 0,
        kSlotOverlay = 1,
    };

    // A state or meta state for the main slot; id 0 stops the slot.
    void RequestState(cCreatureAnimState& record, uint32_t id, bool interrupt, float speed);
    void RequestOverlayState(cCreatureAnimState& record, uint32_t id);
    // One frame of one slot; false when the slot has nothing left to play.
    bool UpdateSlot(Slot slot, cCreatureAnimState& record, cGameObject* object);
    // Starts the main slot part-way through the object's network state.
    void CatchUpMainSlot(cCreatureAnimState& record, cGameObject* object);
    void ResolveMetaState(uint32_t metaId, cCreatureAnimState& record, const cGameObject* object,
                          uint32_t& pendingMeta, uint32_t& pending);
    // Draws one main animation of a weighted state and records it as the object's variant.
    const AnimEntry* ChooseWeightedEntry(const AnimState& state, cGameObject* object);

    // The per-frame entry for one creature model.
    void Update(cCreatureAnimState& record, cGameObject* object);

    void SetWorld(const AnimationWorld& world) { mWorld = world; }
    const AnimationWorld& GetWorld() const { return mWorld; }

    // Called by the block readers at the end of a block that was not aborted.
    void StoreState(AnimState& state);
    void StoreMetaState(const MetaAnimState& state);

    // The shared state of the block readers during one load.
    struct ParseContext;

private:
    struct SlotView;
    const AnimEntry* ChooseEntry(const AnimState& state, cCreatureAnimState& record, cGameObject* object);
    const MetaAnimEntry* ChooseMetaEntryByWeight(const MetaAnimState& meta, const cGameObject* object);
    bool IsEligible(const MetaAnimEntry& entry, const cGameObject* object) const;
    uint32_t StartStateTrack(SlotView& slot, bool opening, uint32_t animId, const AnimState* state, float startTime,
                             float blendIn, float blendOut, bool cancelOthers);
    void EnterState(SlotView& slot, cGameObject* object, const AnimState& pending);
    void PromotePending(SlotView& slot);
    void Request(SlotView& slot, uint32_t id, bool force);
    void UpdateBaseState(cCreatureAnimState& record, cGameObject* object);
    void UpdateCharacterOverlays(cCreatureAnimState& record, cGameObject* object);

    AnimationWorld mWorld = AnimationWorld::Default();
    tFixedHashMap<AnimState, kStatesInPlace, 257> mStates;
    tFixedHashMap<MetaAnimState, kMetaStatesInPlace, 127> mMetaStates;
};
