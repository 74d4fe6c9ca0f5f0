/*
 * Gathers animation ids by looking a set up twice, as a meta state and as a state, and appending
 * the ids of each record found to the caller's list, which is neither cleared nor rid of
 * duplicates.
 */
#include "graphics/objects/hub/AnimationSetLoads.h"

#include "client/animation/AnimationStateMachine.h"

namespace AnimationSetLoads {

void AppendRecordIds(const AnimState& record, std::vector<uint32_t>& out)
{
    for (uint32_t id : {record.intro.animId, record.outro.animId})
        if (id != 0)
            out.push_back(id);
    // Main animations are not filtered, so an id of 0 here does reach the list.
    for (const AnimEntry& entry : record.anims)
        out.push_back(entry.animId);
}

void CollectSetIds(const AnimationStateMachine& states, uint32_t setId, std::vector<uint32_t>& out)
{
    if (const MetaAnimState* meta = states.FindMetaAnimState(setId))
        for (const MetaAnimEntry& entry : meta->entries)
            if (const AnimState* state = states.FindAnimState(entry.stateId))
                AppendRecordIds(*state, out);
    if (const AnimState* own = states.FindAnimState(setId))
        AppendRecordIds(*own, out);
}

} // namespace AnimationSetLoads
