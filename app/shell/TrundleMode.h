#pragma once
// cTrundleMode ("Trundle", id 0x6BA9AB9): the game's application mode. Activating it starts
// the game module (once per process); every input event goes to the script UI layer, the
// Flash UI and the trigger sets in that order until one takes it (Enter and Backspace taken by
// the script UI layer still reach the Flash UI); what none of them takes goes to the current
// camera controller of the owner's camera manager (ICameraInput), mouse events with the held
// buttons' bits in their state word. Each frame it runs the game's globals, the
// state machine and the game client around the graphics' frame steps; the game camera is
// updated by the game client (once a frame, through the camera manager), not here. Every neighbour it
// drives may be absent: then its step is skipped (the game module's absence is logged once).
// The global wall time and the asset catalog's deferred save run every frame in any case.

#include "app/shell/GameAppMode.h"
#include "web/ContentDownloadedMessage.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

class AppModeManager;

// The game client's start and stop, installed by the program (the game client's library is
// built after the shell). While no game module is published the game mode starts the game
// client itself when it is first entered and stops it at its shutdown; without a starter it
// runs without a game client.
struct cGameClientStarter
{
    bool (*mStart)();
    void (*mStop)();
};
void SetGameClientStarter(const cGameClientStarter* starter);

inline constexpr uint32_t kTrundleModeId = 0x6BA9AB9;
inline constexpr uint32_t kMsgTrundle74E5EE3 = 0x74E5EE3;
// A content download finished (web/ContentDownloadedMessage.h): the game client hands on the
// record of its key.
inline constexpr uint32_t kMsgTrundleRecordLookup = kMsgContentDownloaded;
// Sent before a mouse button-down is dispatched; no parameters. Its id is the lower-case
// FNV-1 id of its name.
inline constexpr uint32_t kMsgMouseButtonDown = 0x35B7FC74;

class cTrundleMode : public IGameAppMode, public Zo::Messaging::IHandler
{
public:
    static constexpr uint32_t kKeyEnter = 13;
    static constexpr uint32_t kKeyBackspace = 8;

    cTrundleMode() = default;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    bool Initialize() override { return true; }
    // Stores the owner, registers its handler and resets the connection watch.
    bool PostInitialize(AppModeManager* manager) override;
    // The state machine shuts down, the handler goes and the game module is torn down.
    bool Shutdown() override;
    bool Enter() override;
    void Exit() override;

    bool OnInputNotify(uint32_t value) override;
    bool OnKeyDown(uint32_t key, uint32_t modifiers) override;
    bool OnKeyUp(uint32_t key, uint32_t modifiers) override;
    bool OnMouseDown(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseUp(uint32_t button, int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseMove(int32_t x, int32_t y, uint32_t modifiers) override;
    bool OnMouseWheel(int32_t delta, int32_t x, int32_t y, uint32_t modifiers) override;
    void Update(float gameSeconds, float realSeconds) override;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    AppModeManager* GetOwner() const { return mpOwner; }

private:
    ~cTrundleMode() override = default;
    // Activity, then the consumers in order; keys 13 and 8 taken by the first still reach the
    // Flash UI when keyRule is set; then the current camera controller.
    bool Dispatch(const cInputEvent& event, bool keyRule);
    // The event for the current camera controller; false without one.
    bool ToCamera(const cInputEvent& event);

    int32_t mRefCount = 0;
    AppModeManager* mpOwner = nullptr;
    bool mRegistered = false;
    bool mGameModuleStarted = false;
    // The game mode started the game client itself (no game module).
    bool mOwnsGameClient = false;
    uint32_t mMouseButtons = 0; // state bits of the held mouse buttons
};

void RegisterTrundleMode(AppModeManager* manager);

// The game client's state machine is in the editor state (3); false without one.
bool IsEditorStateCurrent();
// The game client's local gameplay index (the sign-in state asks); 0 without a game client.
uint8_t GetLocalTeamIndex();
