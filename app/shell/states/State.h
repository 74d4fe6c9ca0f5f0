#pragma once
// cState: the base of every game state. It holds its owning machine and is a message-server
// handler, so a state may register itself for application messages. The base OnEnter resets
// the game client's online-connection watch to 0 and the base PostUpdate runs the game
// client's connection check; every override calls the base first.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>

class cStateMachine;

class cState : public Zo::Messaging::IHandler
{
public:
    cState() = default;
    ~cState() override = default;
    cState(const cState&) = delete;
    cState& operator=(const cState&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    // Stores the owning machine; overrides create their network message callbacks after it.
    virtual void Init(cStateMachine* machine);
    // Overrides delete what Init created.
    virtual void Shutdown() {}
    cStateMachine* GetMachine() const { return mpMachine; }
    virtual void Draw(void* a, void* b, void* c, void* d);
    virtual void OnEnter(int32_t previousId, int32_t thisId);
    virtual void OnExit(int32_t thisId, int32_t nextId);
    // Before the frame's other game work.
    virtual void Update() {}
    // After it.
    virtual void PostUpdate();

private:
    cStateMachine* mpMachine = nullptr;
};
