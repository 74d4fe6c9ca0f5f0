#pragma once
// IClientStateMachine: what the game client asks of the game's state machine. The shell's
// cStateMachine implements it; the client reaches the shell's object through it (and hands
// the shell its own type back through AsStateMachine) so the client links nothing above it.

#include <cstdint>

class cStateMachine;
class IEditingTarget;

class IClientStateMachine
{
public:
    virtual ~IClientStateMachine() = default;

    virtual void Start() = 0;
    virtual void Shutdown() = 0;
    virtual bool SetNextState(int32_t id) = 0;
    virtual int32_t GetCurrentId() const = 0;
    // Hands the editor state the target it edits next (a reference is taken on it).
    virtual void SetEditorTarget(IEditingTarget* target) = 0;
    virtual cStateMachine* AsStateMachine() = 0;
    // Draws the current state with the four arguments of the render pipeline's stage.
    virtual void DrawCurrent(void* a, void* b, void* c, void* d) { (void)a, (void)b, (void)c, (void)d; }
};
