#pragma once
// What the script bindings that move agents need from the layers above the scripting layer
// (ability instances, game-server messages, path-finding), installed by those layers at
// start-up. An entry left unset acts as if the agent had no ability data container, as if no
// player-move event had to be sent and as if the mover made no progress. The control rule
// itself is cLuaThread::TakeControlOfAgent / IsInControlOfAgent.

#include <cstdint>

class cGameObject;

struct cAgentControlHooks
{
    // The agent's ability data container words: the instance holding its movement and the
    // acting controller; null when the agent has no container.
    uint32_t* (*mMovementHolder)(cGameObject& agent) = nullptr;
    uint32_t* (*mActingController)(cGameObject& agent) = nullptr;
    // Queues the player-move event of an object.
    void (*mSendPlayerMove)(uint32_t objectHandle) = nullptr;
    // Whether the object's path-finding mover moved during its last step.
    bool (*mIsMoverProgressing)(const cGameObject& object) = nullptr;
};

// Replaces the installed hooks (all of them).
void SetAgentControlHooks(const cAgentControlHooks& hooks);
const cAgentControlHooks& GetAgentControlHooks();
// The mover-progress entry alone (the path-finding layer's), keeping the others.
void SetMoverProgressHook(bool (*isMoverProgressing)(const cGameObject& object));

// Whether a thread lost control of its agent: control mode 2, a container, and an acting
// controller other than the thread's context instance.
class cLuaThread;
bool HasLostControlOfAgent(cLuaThread& thread, cGameObject& agent);
