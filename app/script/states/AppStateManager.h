#pragma once
// AppStateManager: the program's top-level flow as a state machine written in LineScript
// ("OrvelAppStates.txt"; App service slot 10). A state block lists the actions of entering
// and of leaving the state (messages, effects, App properties, console lines, resources,
// lighting, camera, the application mode); consecutive state blocks form a chain whose
// "next" is the following state; a transition block holds the actions of going from one
// given state to another. Every action is a message posted on the message bus: "message"
// and "mode" lines to every handler, all others to the manager, which carries them out when
// the message arrives. The console command "state" lists, switches and reloads states.
//
// Main thread only; the reference count is not atomic (created with one reference).

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "Core/AxlKernel/messaging/MessageServer.h"

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class CommandLine;

namespace LineScript {
class CommandBlock;
class FileSet;
class Parser;
}
namespace OV {
class MessageBasicRC;
}

class AppStateManager : public Zo::tCounted<Zo::Messaging::IHandler, int32_t>
{
public:
    static constexpr uint32_t kTypeId = 0x00BE9741;
    static constexpr uint32_t kTextResourceType = 0x024A0E52;
    static constexpr const char* kStatesFileName = "OrvelAppStates.txt";

    static constexpr uint32_t kMsgStateNext = 0x00E1132D;
    static constexpr uint32_t kMsgStatePrevious = 0x00E1132E;
    static constexpr uint32_t kMsgStateGotoId = 0x00E1132F;
    static constexpr uint32_t kMsgStateGotoName = 0x00E11330;
    static constexpr uint32_t kMsgStateDescription = 0x00E11331;
    static constexpr uint32_t kMsgStateEffect = 0xCEF220DD;
    static constexpr uint32_t kMsgStateEffectNoStop = 0xCEF220DE;
    static constexpr uint32_t kMsgStateStopEffects = 0xCEF220DF;
    static constexpr uint32_t kMsgStateKillEffect = 0xCEF220E0;
    static constexpr uint32_t kMsgStateCheat = 0xCEF220E1;
    static constexpr uint32_t kMsgStateEffectsTick = 0xC7F22312;
    static constexpr uint32_t kMsgStateLoadResource = 0x8F1496C0;
    static constexpr uint32_t kMsgStateLighting = 0x6F188EF2;
    static constexpr uint32_t kMsgStateCamera = 0x6F188EF8;
    static constexpr uint32_t kMsgStateBoolProp = 0x0280151C;
    static constexpr uint32_t kMsgStateIntProp = 0x0280151D;
    static constexpr uint32_t kMsgStateFloatProp = 0x0280151E;
    static constexpr uint32_t kMsgStateMode = 0x00E11333;
    static constexpr uint32_t kMsgStateLeaving = 0x02319914;
    static constexpr uint32_t kMsgStateEntered = 0x02319915;

    // Message flag: delivered to every handler of the id, not only to the manager.
    static constexpr uint32_t kFlagBroadcast = 1;

    struct Action
    {
        OV::MessageBasicRC* mpMessage; // one reference held
        uint32_t mFlags;
    };
    struct Record
    {
        std::vector<Action> mEntry;
        std::vector<Action> mExit;
        std::vector<std::pair<int32_t, bool>> mEffectFlags;
        std::string mDescription;
        int32_t mNext = -1;
    };

    AppStateManager();
    AppStateManager(const AppStateManager&) = delete;
    AppStateManager& operator=(const AppStateManager&) = delete;

    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;

    virtual void* Cast(uint32_t typeId);
    // Makes the interpreter with the state language, registers the console command (null:
    // "state") when the cheat manager has none of that name, and the message handler.
    virtual bool Initialize(const char* commandName);
    virtual bool Shutdown();
    // Re-runs the scripts when the file set reports a pending reload.
    virtual void Update();
    virtual bool LoadResource(uint32_t instance, uint32_t group, const CommandLine* commandLine, bool notify);
    // Runs the states file, then enters "Preload" (switch "preload") and the start state
    // (switch "state", else "Main"). False for a missing file or one that fails to run
    // (its errors are traced).
    virtual bool LoadFile(const char* path, const CommandLine* commandLine, bool notify);
    // The start-up load: "OrvelAppStates.txt" of the App's configuration folder, else the
    // record of that name (group 0); announcements on.
    bool LoadStartUpStates(const CommandLine* commandLine);
    virtual bool HasState(int32_t id);
    virtual bool GotoState(int32_t id);
    virtual bool GotoPendingState();
    virtual bool GotoPreviousState();
    virtual const std::vector<int32_t>& GetHistory() const { return mHistory; }
    virtual bool IsInRecentHistory(int32_t id);
    // The id of the state name (any case), or -1.
    virtual int32_t FindStateId(const char* name);
    virtual const char* GetCurrentStateName();
    virtual bool LeaveState();

    int32_t GetCurrentState() const { return mCurrent; }
    int32_t GetPendingState() const { return mPending; }
    LineScript::Parser* GetParser() const { return mpParser; }
    LineScript::FileSet* GetFileSet() const { return mpFileSet; }
    // The record of a state id, or null.
    const Record* FindRecord(int32_t id) const;
    // Lower-cased names to ids, in name order.
    const std::map<std::string, int32_t>& GetStateNames() const { return mNames; }

    // ---- the state language's side (used by its commands) ----
    // Starts a state definition; false when a state of that id exists already.
    bool BeginState(const char* name, int32_t id);
    void EndState();
    void BeginTransition(int32_t from, int32_t to);
    void EndTransition();
    void Chain(int32_t id);
    void EndChain() { mChainLast = -1; }
    void SetExitSection(bool exit) { mbExitSection = exit; }
    // Appends the message (the record takes one reference) to the record in progress: to the
    // exit list when onExit is set or the exit section is active, else to the entry list.
    void AddAction(OV::MessageBasicRC* message, uint32_t flags, bool onExit);
    void AddEffectFlag(int32_t index, bool on) { mDefinition.mEffectFlags.emplace_back(index, on); }
    void SetDescription(const char* text) { mDefinition.mDescription = text ? text : ""; }

protected:
    ~AppStateManager() override;

private:
    void RegisterHandler(bool add);
    void ClearRecords();
    void ResetDefinition();
    void Deliver(const std::vector<Action>& actions);
    void Post(OV::MessageBasicRC* message, bool broadcast);
    void PostNew(uint32_t id, int32_t stateParam0, int32_t stateParam1, const char* text);
    void ExitState(int32_t id);
    void EnterState(const Record& record);
    bool EnterStartStates(const CommandLine* commandLine);
    void PrepareParser();
    // Removes queued messages that name the manager or one of the records' messages.
    void DropQueued(bool handlerToo);

    bool mbInitialized = false;
    std::string mDefinitionName;
    int32_t mDefinitionId = -1;
    Record mDefinition;
    bool mbDefiningTransition = false;
    std::pair<int32_t, int32_t> mTransitionPair{-1, -1};
    int32_t mChainLast = -1;
    bool mbExitSection = false;
    bool mbNotify = false;
    std::string mCommandName;
    int32_t mCurrent = -1;
    int32_t mPending = -1;
    std::vector<int32_t> mHistory;
    std::vector<Record> mRecords;
    std::unordered_map<int32_t, size_t> mStateIndex;
    std::map<std::pair<int32_t, int32_t>, size_t> mTransitionIndex;
    std::map<std::string, int32_t> mNames;
    LineScript::FileSet* mpFileSet = nullptr;
    LineScript::Parser* mpParser = nullptr;
    std::string mScratch;
};
