#pragma once
// The animations an animation set of the game client's animation states names, as graphics
// preloading asks the creature animation manager for them. A set is a meta state or a state:
// first every state a meta state chooses among (in its order), then the set's own state. Each
// state names its intro and outro (when not 0) and then its main animations; every id names a
// list of the manager's animation-list table.

#include <cstdint>
#include <vector>

class AnimationStateMachine;
struct AnimState;

namespace AnimationSetLoads {

// The record's ids in order: intro, outro (each when not 0), then every main animation.
void AppendRecordIds(const AnimState& record, std::vector<uint32_t>& out);
// The ids of the set (nothing for an id that names neither a state nor a meta state).
void CollectSetIds(const AnimationStateMachine& states, uint32_t setId, std::vector<uint32_t>& out);

} // namespace AnimationSetLoads
