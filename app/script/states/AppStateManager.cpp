/*
 * Runs a table of application states read from a script. Script commands fill one definition at a
 * time through the Begin, AddAction and End calls, and finished records go into mRecords, found by
 * id, name or transition pair. GotoState posts the messages of the records involved, and
 * HandleMessage carries out those addressed to this object. Records own their messages, which may
 * still sit in the server's queue, so clearing the table first pulls them from there.
 */
#include "app/script/states/AppStateManager.h"

#include "app/kernel/AppDirectories.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/PropertyFunctions.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/ScriptRecord.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/FileSet.h"
#include "app/script/linescript/Parser.h"
#include "app/script/linescript/ReleaseScriptRunner.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/modes/ICameraManager.h"
#include "app/script/states/IAppStateServices.h"
#include "app/script/states/StateCommands.h"

#include "Core/AxlKernel/io/CaseInsensitivePath.h"
#include "Core/AxlKernel/io/FileUtil.h"
#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/system/CommandLine.h"
#include "Core/AxlKernel/text/TextEncoding.h"

#include <algorithm>
#include <set>

namespace {

IAppStateServices* gServices = nullptr;

// One list serves both adding and removing the handler, and HandleMessage has a case for each id
// in it. A new id needs an entry here, a case there and a higher count below.
constexpr uint32_t kHandledIds[] = {
    AppStateManager::kMsgStateNext,        AppStateManager::kMsgStatePrevious,
    AppStateManager::kMsgStateGotoId,      AppStateManager::kMsgStateGotoName,
    AppStateManager::kMsgStateDescription, AppStateManager::kMsgStateEffect,
    AppStateManager::kMsgStateEffectNoStop, AppStateManager::kMsgStateStopEffects,
    AppStateManager::kMsgStateKillEffect,  AppStateManager::kMsgStateCheat,
    AppStateManager::kMsgStateEffectsTick, AppStateManager::kMsgStateLoadResource,
    AppStateManager::kMsgStateLighting,    AppStateManager::kMsgStateCamera,
    AppStateManager::kMsgStateBoolProp,    AppStateManager::kMsgStateIntProp,
    AppStateManager::kMsgStateFloatProp,
};
static_assert(sizeof(kHandledIds) / sizeof(kHandledIds[0]) == 17);

// Gives a switch's value as ASCII, with ? for each code unit from 0x80 up. present tells a missing
// switch from one given without a value, as both yield an empty string.
std::string SwitchValue(const CommandLine* commandLine, const char16_t* name, bool& present)
{
    present = false;
    if (!commandLine)
        return {};
    std::u16string value;
    if (commandLine->FindSwitch(name, false, &value) < 0)
        return {};
    present = true;
    std::string out;
    for (char16_t c : value)
        out.push_back(c < 0x80 ? char(c) : '?');
    return out;
}

} // namespace

void SetAppStateServices(IAppStateServices* services)
{
    gServices = services;
}

IAppStateServices* GetAppStateServices()
{
    return gServices;
}

AppStateManager::AppStateManager() : tCounted(1) {}

// Shutdown comes first because its queue purge finds the records' messages through mRecords, which
// ClearRecords empties. ClearRecords is still needed, as Shutdown leaves the records in place.
AppStateManager::~AppStateManager()
{
    Shutdown();
    ClearRecords();
}

void* AppStateManager::Cast(uint32_t typeId)
{
    return typeId == kTypeId || typeId == 0xEE3F516Eu ? this : nullptr;
}

void AppStateManager::RegisterHandler(bool add)
{
    OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kHandledIds,
                              sizeof(kHandledIds) / sizeof(kHandledIds[0]), add);
}

void AppStateManager::PrepareParser()
{
    mpParser->RegisterCommands();
    mpParser->SetCommandContext(this);
    RegisterStateCommands(*mpParser);
    RegisterPropertyFunctions(mpParser);
}

bool AppStateManager::Initialize(const char* commandName)
{
    if (mbInitialized)
        return true;
    mbInitialized = true;
    mpParser = LineScript::CreateParser();
    if (mpParser)
    {
        mpParser->AddRef();
        PrepareParser();
    }
    const char* name = commandName ? commandName : "state";
    if (CheatManager* cheats = GetCheatManager())
    {
        // The name is kept only when this object registered the command, so Shutdown does not
        // remove a command that was already there under the same name.
        if (!cheats->FindCommand(name))
        {
            cheats->RegisterCommand(name, CreateStateConsoleCommand(this), false);
            mCommandName = name;
        }
    }
    RegisterHandler(true);
    return true;
}

bool AppStateManager::Shutdown()
{
    if (!mbInitialized)
        return true;
    mbInitialized = false;
    RegisterHandler(false);
    DropQueued(true);
    if (!mCommandName.empty())
    {
        if (CheatManager* cheats = GetCheatManager())
            cheats->UnregisterCommand(mCommandName.c_str());
        mCommandName.clear();
    }
    LineScript::ReleaseScriptRunner(mpFileSet, mpParser);
    return true;
}

// Removes the queue entries that carry a record's message and, with handlerToo, those addressed to
// this object. Entries are copied out under the server's lock and their references released after
// it is given up, so no destructor runs under the lock because of a release here.
void AppStateManager::DropQueued(bool handlerToo)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    std::set<const Zo::Messaging::IMessageRC*> owned;
    for (const Record& record : mRecords)
    {
        for (const Action& action : record.mEntry)
            owned.insert(action.mpMessage);
        for (const Action& action : record.mExit)
            owned.insert(action.mpMessage);
    }
    std::vector<Zo::Messaging::MessageServer::QueueEntry> dropped;
    server->Lock(true);
    auto& queue = server->GetQueue();
    for (auto it = queue.begin(); it != queue.end();)
    {
        const bool mine = handlerToo && it->mpHandler == static_cast<Zo::Messaging::IHandler*>(this);
        if (mine || owned.count(it->mpMessage))
        {
            dropped.push_back(*it);
            it = queue.erase(it);
        }
        else
            ++it;
    }
    server->Lock(false);
    for (auto& entry : dropped)
    {
        // An entry without held references took none when posted; releasing here would take away
        // the one that belongs to the record.
        if (!entry.mbReferencesHeld)
            continue;
        if (entry.mpMessage)
            entry.mpMessage->Release();
        if (entry.mpHandler && entry.mpHandler != static_cast<Zo::Messaging::IHandler*>(this))
            entry.mpHandler->Release();
        else if (entry.mpHandler)
            ReleaseRefNoDelete(); // the manager is being shut down by its owner, who still holds it
    }
}

// Forgets the states but not where the application is: mCurrent, mPending and mHistory stay, which
// lets Update find the current state again after a reload.
void AppStateManager::ClearRecords()
{
    DropQueued(false);
    for (Record& record : mRecords)
    {
        for (Action& action : record.mEntry)
            action.mpMessage->Release();
        for (Action& action : record.mExit)
            action.mpMessage->Release();
    }
    mRecords.clear();
    mStateIndex.clear();
    mTransitionIndex.clear();
    mNames.clear();
    mChainLast = -1;
    ResetDefinition();
}

void AppStateManager::ResetDefinition()
{
    for (Action& action : mDefinition.mEntry)
        action.mpMessage->Release();
    for (Action& action : mDefinition.mExit)
        action.mpMessage->Release();
    mDefinition = Record{};
}

// Reruns the scripts when the file set reports a pending reload. The current state is neither left
// nor entered again; only its successor is read anew. If the run fails or the state is gone,
// mPending keeps its former value.
void AppStateManager::Update()
{
    if (!mpFileSet || !mpFileSet->IsReloadPending())
        return;
    ClearRecords();
    mDefinitionName.clear();
    mDefinitionId = -1;
    if (mpFileSet->RunAll())
    {
        if (const Record* record = FindRecord(mCurrent))
            mPending = record->mNext;
    }
}

// Both steps run within this call, so with the preload switch Preload is entered, then left at
// once for the start state, and lands in the history. An unknown start name enters nothing, yet
// the answer is still true.
bool AppStateManager::EnterStartStates(const CommandLine* commandLine)
{
    bool present = false;
    SwitchValue(commandLine, u"preload", present);
    if (present)
    {
        const int32_t preload = FindStateId("Preload");
        if (preload != -1)
            GotoState(preload);
    }
    std::string start = SwitchValue(commandLine, u"state", present);
    if (!present)
        start = "Main";
    const int32_t id = FindStateId(start.c_str());
    if (id != -1)
        GotoState(id);
    return true;
}

// The file set is made on the first load and reused afterwards. Failures before ClearRecords leave
// the old states in place; a failed run comes after it, so the old states are gone and records
// added before the failure remain.
bool AppStateManager::LoadFile(const char* path, const CommandLine* commandLine, bool notify)
{
    mbNotify = notify;
    if (!path || !mpParser || !Zo::IO::FileExists(path))
    {
        std::string resolved;
        if (!path || !mpParser || !Zo::IO::CaseInsensitivePath::Resolve(path, resolved))
            return false;
    }
    if (mpFileSet)
        mpFileSet->Clear();
    else
    {
        mpFileSet = LineScript::CreateFileSet();
        if (!mpFileSet)
            return false;
        mpFileSet->AddRef();
        mpFileSet->Initialize();
        mpFileSet->SetParser(mpParser);
        // The file set gave the parser its vocabulary again; the states' commands stay.
        mpParser->SetCommandContext(this);
    }
    ClearRecords();
    mpFileSet->AddFile(path, LineScript::FileSet::kFileRequired | LineScript::FileSet::kFileReserved);
    // A file that fails to run is not a set of states: the caller chooses what then.
    if (!mpFileSet->RunAll())
        return false;
    return EnterStartStates(commandLine);
}

bool AppStateManager::LoadResource(uint32_t instance, uint32_t group, const CommandLine* commandLine, bool notify)
{
    mbNotify = notify;
    if (!mpParser)
        return false;
    // Also removes what a failed LoadFile left behind, which LoadStartUpStates relies on when it
    // falls back to this method.
    ClearRecords();
    if (!ExecuteScriptRecord(mpParser, Zo::ResourceKey{instance, kTextResourceType, group}, nullptr))
        return false;
    return EnterStartStates(commandLine);
}

bool AppStateManager::LoadStartUpStates(const CommandLine* commandLine)
{
    std::u16string folder;
    if (FindAppDirectory(kAppDirConfig, folder))
    {
        const std::string path = ConvertToString8FromString16(folder) + kStatesFileName;
        if (LoadFile(path.c_str(), commandLine, true))
            return true;
    }
    return LoadResource(Zo::StdC::FNV1HashString8NoCase("OrvelAppStates"), 0, commandLine, true);
}

bool AppStateManager::HasState(int32_t id)
{
    return mStateIndex.count(id) != 0;
}

// The result points into mRecords and is valid only until a record is added or the table is
// cleared.
const AppStateManager::Record* AppStateManager::FindRecord(int32_t id) const
{
    auto it = mStateIndex.find(id);
    return it == mStateIndex.end() ? nullptr : &mRecords[it->second];
}

// The record keeps its reference, and the same message object is posted again each time its state
// is entered or left.
void AppStateManager::Post(OV::MessageBasicRC* message, bool broadcast)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server || !message)
        return;
    server->Post(message->GetMessageId(), message, 0, broadcast ? nullptr : static_cast<Zo::Messaging::IHandler*>(this));
}

// There are two slot layouts. With text, slot 0 is the string and slot 1 this object; without,
// slots 0 and 1 are the numbers and slot 2 this object.
void AppStateManager::PostNew(uint32_t id, int32_t param0, int32_t param1, const char* text)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(id);
    message->AddRef();
    if (text)
    {
        message->SetStringParam(0, text);
        message->SetPointer(1, this);
    }
    else
    {
        message->SetUInt32(0, uint32_t(param0));
        message->SetUInt32(1, uint32_t(param1));
        message->SetPointer(2, this);
    }
    OV::PostBasicMessage(server, id, message);
    message->Release();
}

void AppStateManager::Deliver(const std::vector<Action>& actions)
{
    for (const Action& action : actions)
        Post(action.mpMessage, (action.mFlags & kFlagBroadcast) != 0);
}

void AppStateManager::ExitState(int32_t id)
{
    const Record* record = FindRecord(id);
    if (!record)
        return;
    Deliver(record->mExit);
    if (Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer())
        server->Post(kMsgStateStopEffects, nullptr, 0, static_cast<Zo::Messaging::IHandler*>(this));
}

void AppStateManager::EnterState(const Record& record)
{
    Deliver(record.mEntry);
    if (IAppStateServices* services = GetAppStateServices())
    {
        for (const auto& [index, on] : record.mEffectFlags)
        {
            if (index >= 0 && index < 32)
                services->SetEffectFlag(index, on);
        }
    }
    // A record without a successor leaves mPending alone, so a transition's successor survives
    // when the target state names none.
    if (record.mNext != -1)
        mPending = record.mNext;
    if (mbNotify && !record.mDescription.empty())
        PostNew(kMsgStateDescription, 0, 0, record.mDescription.c_str());
}

// Posts in this order: leaving notice, old state's exit actions, entry actions of a transition
// defined for the pair, target's entry actions, entered notice. A target without a record still
// becomes current, so LeaveState can go to 0 even if no state 0 is defined.
bool AppStateManager::GotoState(int32_t target)
{
    if (target == mCurrent)
        return true;
    const int32_t old = mCurrent;
    if (mbNotify)
        PostNew(kMsgStateLeaving, old, target, nullptr);
    ExitState(old);
    // Cleared before the new records are entered, since they may set it; the old state's successor
    // must not outlive that state.
    mPending = -1;
    auto transition = mTransitionIndex.find({old, target});
    if (transition != mTransitionIndex.end())
    {
        const Record record = mRecords[transition->second];
        EnterState(record);
    }
    if (const Record* record = FindRecord(target))
        EnterState(*record);
    if (mbNotify)
        PostNew(kMsgStateEntered, old, target, nullptr);
    if (old != -1)
        mHistory.push_back(old);
    mCurrent = target;
    return true;
}

bool AppStateManager::GotoPendingState()
{
    return mPending != -1 && GotoState(mPending);
}

// GotoState records the state being left, which would make going back twice return to the start,
// so that entry is taken off again. With history 1, 2 and current 3, 2 is popped, GotoState(2)
// adds 3, and 3 is removed, leaving 1. The size check covers a previous state that is already
// current, where nothing was added.
bool AppStateManager::GotoPreviousState()
{
    if (mHistory.empty())
        return false;
    const int32_t previous = mHistory.back();
    mHistory.pop_back();
    const size_t before = mHistory.size();
    GotoState(previous);
    if (mHistory.size() > before)
        mHistory.pop_back();
    return true;
}

// Searches from the newest entry back to the last earlier visit to the current state. With history
// 1, 2, 3, 2, 4 and current 2, state 4 is recent but 3 is not, because the walk stops at the
// second 2.
bool AppStateManager::IsInRecentHistory(int32_t id)
{
    for (auto it = mHistory.rbegin(); it != mHistory.rend(); ++it)
    {
        if (*it == id)
            return true;
        if (*it == mCurrent)
            return false;
    }
    return false;
}

int32_t AppStateManager::FindStateId(const char* name)
{
    if (!name)
        return -1;
    LineScript::AssignLowercase(name, mScratch);
    auto it = mNames.find(mScratch);
    return it == mNames.end() ? -1 : it->second;
}

// The text is the lower-case key in mNames, valid until that map drops it, and empty when the
// current state has no name.
const char* AppStateManager::GetCurrentStateName()
{
    for (const auto& [name, id] : mNames)
    {
        if (id == mCurrent)
            return name.c_str();
    }
    return "";
}

bool AppStateManager::LeaveState()
{
    return GotoState(0);
}

// Refuses an id already in the table, leaving any definition in progress untouched. The name
// serves as the initial description.
bool AppStateManager::BeginState(const char* name, int32_t id)
{
    if (HasState(id))
        return false;
    ResetDefinition();
    mbDefiningTransition = false;
    mDefinitionName = name ? name : "";
    mDefinitionId = id;
    mDefinition.mDescription = mDefinitionName;
    return true;
}

// Links states in the order they end: ending 3 and then 7 sets the mNext of 3 to 7, unless Chain
// has moved the link point.
void AppStateManager::EndState()
{
    mRecords.push_back(std::move(mDefinition));
    // A move leaves plain members such as mNext as they were, so the next definition needs a fresh
    // Record.
    mDefinition = Record{};
    const size_t index = mRecords.size() - 1;
    std::string lower;
    LineScript::AssignLowercase(mDefinitionName.c_str(), lower);
    mNames[lower] = mDefinitionId;
    mStateIndex[mDefinitionId] = index;
    if (mChainLast != -1)
    {
        auto it = mStateIndex.find(mChainLast);
        if (it != mStateIndex.end())
            mRecords[it->second].mNext = mDefinitionId;
    }
    mChainLast = mDefinitionId;
    mbExitSection = false;
    mDefinitionName.clear();
    mDefinitionId = -1;
}

void AppStateManager::BeginTransition(int32_t from, int32_t to)
{
    ResetDefinition();
    mbDefiningTransition = true;
    mTransitionPair = {from, to};
}

// A later transition for the same pair takes over the index entry; the earlier record stays in
// mRecords until ClearRecords releases its messages.
void AppStateManager::EndTransition()
{
    mRecords.push_back(std::move(mDefinition));
    mDefinition = Record{};
    mTransitionIndex[mTransitionPair] = mRecords.size() - 1;
    mbDefiningTransition = false;
    mDefinitionName.clear();
}

// After state 3, Chain(5) makes 5 the successor of 3 and the new link point. The next state to end
// is then linked from 5, provided 5 has a record by that time.
void AppStateManager::Chain(int32_t id)
{
    if (mChainLast != -1)
    {
        auto it = mStateIndex.find(mChainLast);
        if (it != mStateIndex.end())
            mRecords[it->second].mNext = id;
    }
    mChainLast = id;
}

// The reference taken here belongs to the definition and moves with it into mRecords. message must
// not be null. Either onExit or an open exit section sends the action to the exit list.
void AppStateManager::AddAction(OV::MessageBasicRC* message, uint32_t flags, bool onExit)
{
    message->AddRef();
    (onExit || mbExitSection ? mDefinition.mExit : mDefinition.mEntry).push_back({message, flags});
}

// Answers true for each id it knows, even when the name, service or manager is missing. A message
// that is not an OV::MessageBasicRC reads as zeros and empty text, so kMsgStateGotoId then goes to
// state 0.
bool AppStateManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    auto param = [basic](int32_t slot) -> uintptr_t { return basic ? basic->GetUInt64(slot) : 0; };
    auto text = [basic](int32_t slot) -> const char* {
        const char* value = basic ? basic->GetStringParam(uint32_t(slot)) : nullptr;
        return value ? value : "";
    };
    switch (messageId)
    {
    case kMsgStateNext: GotoPendingState(); return true;
    case kMsgStatePrevious: GotoPreviousState(); return true;
    case kMsgStateGotoId: GotoState(int32_t(param(0))); return true;
    case kMsgStateGotoName: {
        const int32_t id = FindStateId(text(0));
        if (id != -1)
            GotoState(id);
        return true;
    }
    case kMsgStateDescription:
    case kMsgStateEffect:
    case kMsgStateEffectNoStop:
    case kMsgStateStopEffects: return true;
    case kMsgStateKillEffect:
        if (IAppStateServices* services = GetAppStateServices())
            services->StopEffectsNamed(text(0), param(1) != 0);
        return true;
    case kMsgStateCheat:
        if (CheatManager* cheats = GetCheatManager())
            cheats->ExecuteLine(text(0));
        return true;
    case kMsgStateEffectsTick:
        if (IAppStateServices* services = GetAppStateServices())
            services->UpdateEffects(0.01f, 0.01f);
        return true;
    case kMsgStateLoadResource:
        if (ResourceManager* resources = GetResourceManager())
        {
            // The slots hold type, group and instance, while the key takes the instance first. The
            // reference is given back at once; the request only makes the manager fetch the
            // resource.
            IResourceObject* object = nullptr;
            const Zo::ResourceKey key{uint32_t(param(2)), uint32_t(param(0)), uint32_t(param(1))};
            if (resources->GetResource(key, &object) && object)
                object->Release();
        }
        return true;
    case kMsgStateLighting:
        if (IAppStateServices* services = GetAppStateServices())
            services->SelectLighting(Zo::StdC::FNV1HashString8NoCase(text(0)));
        return true;
    case kMsgStateCamera:
        if (auto* modes = static_cast<AppModeManager*>(GetModeManager()))
        {
            if (ICameraManager* cameras = modes->GetCameraManager())
                cameras->SelectCameraByHash(Zo::StdC::FNV1HashString8NoCase(text(0)));
        }
        return true;
    case kMsgStateBoolProp: AppPropertyList().SetBool(uint32_t(param(0)), param(1) != 0); return true;
    // The value is cut to 32 bits and then read as signed, so 0xFFFFFFFF becomes -1.
    case kMsgStateIntProp: AppPropertyList().SetInt32(uint32_t(param(0)), int32_t(uint32_t(param(1)))); return true;
    case kMsgStateFloatProp:
        AppPropertyList().SetFloat(uint32_t(param(0)), basic ? basic->GetFloat(1) : 0.0f);
        return true;
    default: return false;
    }
}
