#pragma once
// The records of animation states and meta states, as the definition files describe them and
// the animation state machine keeps them. States and meta states are addressed by the
// lower-case FNV-1 hash of their names; animations inside a state by the animation runtime's
// animation id.

#include "Core/AxlKernel/memory/InlineVector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace AnimStates {

// Id of a state or meta state name: the lower-case FNV-1 hash ("animState" is 0x00339479).
uint32_t NameId(const char* name);

} // namespace AnimStates

// One animation of a state.
struct AnimEntry
{
    uint32_t animId = 0;    // 0: none
    float weight = 1.0f;    // modes 2 and 3: the running sum after loading
    float blendIn = -1.0f;  // negative: the runtime's own blend-in
    float blendOut = -1.0f; // negative: the runtime's own blend-out
};

// Playback modes of a state's main animations and of a meta state's choice.
enum AnimPlaybackMode : int32_t
{
    kAnimPlaybackOnceInOrder = 0,
    kAnimPlaybackRepeatInOrder = 1,
    kAnimPlaybackOneByWeight = 2,
    kAnimPlaybackRepeatByWeight = 3,
    kAnimPlaybackCycle = 4,
};

struct AnimState
{
    std::string name;
    uint32_t id = 0;
    AnimEntry intro;
    AnimEntry outro;
    std::vector<AnimEntry> anims;
    int32_t playbackMode = 0;
    bool shouldInterruptSelf = false;
    bool shouldInterruptOthers = false;
    bool isWarmup = false;
    bool loop = false;
    float overlayScale = 1.0f;
};

// How a meta state's entry decides whether it may be chosen for a creature.
enum AnimMatchKind : int32_t
{
    kAnimMatchAlways = 0,
    kAnimMatchMorphology = 1,
    kAnimMatchCharacter = 2,
};

struct MetaAnimEntry
{
    static constexpr size_t kMatchNameSize = 64;

    uint32_t stateId = 0;
    float weight = 1.0f;
    int32_t matchKind = kAnimMatchAlways;
    char matchName[kMatchNameSize] = "none"; // cut to 63 characters; the hash covers the whole name
    uint32_t matchHash = 0;

    // Stores the name (cut to fit) and the hash of the whole name as written.
    void SetMatch(int32_t kind, const char* name);
};

struct MetaAnimState
{
    static constexpr size_t kEntriesInPlace = 16;

    std::string name;
    uint32_t id = 0;
    tInlineVector<MetaAnimEntry, kEntriesInPlace> entries;
    int32_t playbackMode = 0;
};
