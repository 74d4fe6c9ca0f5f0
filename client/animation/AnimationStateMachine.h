#pragma once
// AnimationStateMachine: the animation states and meta states of the game, read from the
// LineScript definition files of the resource type 0x00339479 ("animState"). Both tables keep
// their entries inside the object and never rehash, so look-ups during play never allocate.
// The first definition of an id wins; an id names a state or a meta state, never both.

#include "client/account/FixedHashMap.h"
#include "client/animation/AnimStateDefinitions.h"

#include <cstddef>
#include <cstdint>

namespace Zo::IO {
class IStream;
}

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

    // Called by the block readers at the end of a block that was not aborted.
    void StoreState(AnimState& state);
    void StoreMetaState(const MetaAnimState& state);

    // The shared state of the block readers during one load.
    struct ParseContext;

private:
    tFixedHashMap<AnimState, kStatesInPlace, 257> mStates;
    tFixedHashMap<MetaAnimState, kMetaStatesInPlace, 127> mMetaStates;
};
