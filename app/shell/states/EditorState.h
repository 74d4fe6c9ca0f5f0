#pragma once
// cEditorState: state 3, beside the creature editor's own application mode, which drives the
// machine's Update and PostUpdate while it runs. On entry the state sets the editor's listener
// and mix, plays the editor's opening effect and sets up the creature it was given; once the
// effect has played, the editor reports itself ready and the set-up ran (or after 3,000
// frames at the latest) it starts editing that creature, or announces a target that arrived by
// message. When the application returns from the editor to the game it sends the player to
// the spaceship, or to sign-in when the online service is gone.
//
// Application messages (none consumed): 0x0462C656 the effect finished (from Init to
// Shutdown); 0x0212D3E7 the mode changed (slot 0 new, slot 1 old), 0x0A85114A the editor is
// ready and 0x0B162701 a target (slot 0) arrived (from OnEnter to OnExit). A message shorter
// than its slots is ignored.

#include "app/shell/states/State.h"

#include <cstdint>

class IEditingTarget;
class IEditorComponent;
class IComponentContainer;

inline constexpr uint32_t kMsgEditorEffectDone = 0x0462C656;
inline constexpr uint32_t kMsgAppModeChanged = 0x0212D3E7;
inline constexpr uint32_t kMsgEditorReady = 0x0A85114A;
inline constexpr uint32_t kMsgEditorTarget = 0x0B162701;
inline constexpr uint32_t kMsgEditorTargetTaken = 0xB03BC30C;
inline constexpr uint32_t kMsgEditorNewTarget = 0x0A77B534;

class cEditorState : public cState
{
public:
    static constexpr uint32_t kOpeningEffect = 0x4CF52822;
    static constexpr int32_t kFrameLimit = 3000;

    ~cEditorState() override;
    void Init(cStateMachine* machine) override;
    void Shutdown() override;
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    void OnEnter(int32_t previousId, int32_t thisId) override;
    void OnExit(int32_t thisId, int32_t nextId) override;
    void Update() override;
    void PostUpdate() override;

    // Each does nothing (and answers null) for a null state. SetTarget takes a reference on a
    // new target and releases the old one; the same target again changes nothing.
    static void SetTarget(cState* state, IEditingTarget* target);
    static IEditingTarget* GetTarget(cState* state);
    // The target's editor component; null without a target, a container or the component.
    static IEditorComponent* GetEditorComponent(cState* state);
    static IEditorComponent* GetEditorComponent(IComponentContainer* container);

    bool IsEditorReady() const { return mEditorReady; }
    bool IsSetUp() const { return mSetUp; }
    bool IsEffectDone() const { return mEffectDone; }
    bool IsFinished() const { return mFinished; }
    int32_t GetFrameCounter() const { return mFrameCounter; }
    bool HasNewTarget() const { return mNewTarget; }

private:
    void SetUpTarget();
    void ListenWhileCurrent(bool listen);

    IEditingTarget* mpTarget = nullptr;
    bool mEditorReady = false;
    bool mSetUp = false;
    bool mEffectDone = false;
    bool mFinished = false;
    int32_t mFrameCounter = 0;
    bool mNewTarget = false;
};
