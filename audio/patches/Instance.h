#pragma once
// A patch instance: one toplevel canvas opened from a bundle's patch text, with the state its
// objects share: the id the sound system addresses it by, the busy flag the patch clears when
// it has finished, its named sound groups and its own event registry. Subpatches and
// abstractions belong to the instance of their toplevel canvas.

#include "audio/patches/InputManager.h"
#include "audio/patches/PdStlAllocator.h"
#include "audio/patches/PdTypes.h"

#include <cstdint>
#include <functional>
#include <map>

namespace ZoPd {

struct t_canvas;

// A named list of sound names, owned by its instance's group map ("ZoPd/Group").
struct GroupRecord
{
    t_symbol directory;
    t_symbol* members; // "ZoPd/Group"
    uint32_t count;
};
// Frees the record and its members.
void FreeGroupRecord(GroupRecord* group);

using GroupMap = std::map<uint32_t, GroupRecord*, std::less<uint32_t>,
                          tPdStlAllocator<std::pair<const uint32_t, GroupRecord*>>>;

struct Instance
{
    Instance() : groups(GroupMap::allocator_type("ZoPd/GroupMap")) {}

    GroupMap groups;
    InputManager events;
    int32_t id = -1;
    t_canvas* canvas = nullptr;
    uint8_t busy = 1;
};

// Frees the canvas (and with it every object of the patch), the group records, the callbacks
// of the instance and its registry; the record itself stays to the caller.
void FreeInstance(Instance* instance);
inline bool IsInstanceBusy(const Instance* instance) { return instance->busy != 0; }
inline void SetInstanceBusy(Instance* instance, int32_t flag) { instance->busy = static_cast<uint8_t>(flag); }
// At the next update, sends "pause" flag to every object directly inside the toplevel canvas
// that has a "pause" method.
bool PauseInstance(Instance* instance, int32_t flag);

} // namespace ZoPd
