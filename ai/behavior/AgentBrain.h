#pragma once
// Small records beside the behaviour trees: the agent brain (an agent's AIDefinition, its AI
// node states and current node; the passive ability and the secondary start on the server),
// the network component (an object's replication baseline), the recent-damage reading for
// scripts and the server body of the "Aggro_Trigger" trigger handler. Simulation thread only.

#include <cstdint>
#include <vector>

class cGameObject;
class cTriggerVolume;
namespace OV {
class cAsset;
}
namespace Gameplay {
class cObjectManager;
}

inline constexpr uint32_t kAgentBrainTypeId = 0x081671FCu;
inline constexpr uint32_t kAgentBrainCapacity = 512;
inline constexpr uint32_t kNetworkComponentTypeId = 0xBED86506u;
inline constexpr uint32_t kNetworkComponentCapacity = 1024;
inline constexpr uint32_t kNetworkBaselineHashes = 32;
inline constexpr float kTriggerAggro = 5.0f;

struct cAINodeState
{
    uint32_t mIndex; // the entry's position
    uint32_t mWords[3];
};

struct cAgentBrain
{
    uint32_t mHandle; // the pool's
    cGameObject* mOwner;
    OV::cAsset* mDefinition;
    OV::cAsset* mDefinitionRef;
    int32_t mCurrentNode;
    int32_t mSecondNode;
    std::vector<cAINodeState> mNodeStates;

    // Nothing for a null agent or one that has a brain; else a record from the pool, initialised.
    static cAgentBrain* Create(cGameObject* agent);
    static void Destroy(cGameObject& agent);
    static cAgentBrain* Of(const cGameObject& agent);
    // Owner and definition in both modes; on the server also the passive ability, the node
    // states with the start phase, and the secondary-start draw.
    void Init(cGameObject& agent);
};

struct cNetworkComponent
{
    uint32_t mHandle; // the pool's
    cGameObject* mOwner;
    uint32_t mRemote;
    uint32_t mFlags; // bit 0: effect changes are announced as server events
    uint32_t mBaseline[kNetworkBaselineHashes];
};

// For a noun with hasNetworkComponent: a zeroed record linked both ways; false otherwise.
bool CreateNetworkComponent(cGameObject& object);
void DestroyNetworkComponent(cGameObject& object);
bool HasNetworkFlag(const cGameObject& object, uint32_t mask);

// The sum of the agent's logged damage newer than now - window, without entries with flag 4
// unless asked; limit as soon as the running sum reaches it; 0 for a null agent.
float GetRecentDamage(const cGameObject* agent, float limit, float windowSeconds, bool includeFlag4);

// "Aggro_Trigger" on the server: aggro 5 for a hostile entering an agent's trigger volume.
bool AggroTrigger(cTriggerVolume* volume, cGameObject* object);

// The manager's brain and network-component steps, and the aggro trigger's server body.
void InstallAgentBrainSteps(Gameplay::cObjectManager& manager);
