#pragma once
// The running event instances of a creature body: the sounds and effects its animations'
// events started and still play, each under the serial of the player that started it. The
// body owns the table; procedural animation fills it, retunes and stops its entries, and
// stops what is left when the body goes (IProceduralAnimServices::StopBodyEventInstances).

#include <cstdint>
#include <memory>
#include <vector>

class IEffectInstance;

namespace ProceduralAnim {

struct RunningAnimEvent
{
    uint32_t playerId = 0;
    uint32_t voice = 0;                // a sound event's voice handle (0: none)
    IEffectInstance* effect = nullptr; // an effect event's instance (one reference)
    uint32_t flags = 0;                // the event's flags word
    uint32_t tag = 0;                  // the event's instance tag
    uint32_t targetWords[3] = {0, 0, 0}; // place, turn and size
    uint32_t parameter1 = 0;           // raw; set again by events of kind 5
    const void* instances[3] = {nullptr, nullptr, nullptr};
    int32_t joints[3] = {-1, -1, -1};
    float position[3] = {0, 0, 0};
    // For an effect with a scope: the scope's instance and joint, the point the effect is
    // handed (it keeps the address) and the random point of its first placement.
    const void* scopeInstance = nullptr;
    int32_t scopeJoint = -1;
    float scopePosition[3] = {0, 0, 0};
    float randomPoint[3] = {0, 0, 0};
};

// Entries are kept by pointer so that the points handed to effects stay where they are.
using RunningAnimEvents = std::vector<std::unique_ptr<RunningAnimEvent>>;

} // namespace ProceduralAnim
