/*
 * Keeps the list of application modes and the index of the current one, -1 when there is none.
 * Selections by index, id or name, whether called directly, typed as the "mode" command or
 * received as messages, end in ChangeMode, which leaves the old mode, enters the new one and
 * announces both stages. Init creates the camera manager and registers the command and the message
 * handler; Shutdown undoes this and gives the modes back. The manager holds a reference on each
 * mode, but the object, listener and input handler lists are plain pointers whose owners must
 * remove them in time.
 */
#include "app/script/modes/AppModeManager.h"

#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Command.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/IAppMode.h"
#include "app/script/modes/ICameraManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessagePosting.h"
#include "Core/AxlKernel/script/LineScriptSupport.h"

#include <algorithm>

namespace {

// Read once, in Init, so it has to be set before then. Without a factory the manager runs with no
// camera manager.
CameraManagerFactory gCameraManagerFactory = nullptr;

// Must match the cases of HandleMessage: an id missing here is not registered for.
constexpr uint32_t kHandledIds[] = {AppModeManager::kMsgModeSelectIndex, AppModeManager::kMsgModeSelectId,
                                    AppModeManager::kMsgStateMode};

// Folds only the letters A to Z; all other bytes must be equal. The end of the text is compared
// like any character, so "cam" and "camera" differ at the fourth place.
bool SameNameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}

// "mode": shows the current mode, lists the modes (-list) or selects one by name. Held by the
// cheat manager's table; the mode manager outlives its registration.
class ModeCommand final : public LineScript::Command
{
public:
    explicit ModeCommand(AppModeManager* manager) : mpManager(manager) {}

    void ParseLine(LineScript::Line& line) override
    {
        int32_t count = 0;
        const char* const* args = line.GetArgumentsRange(&count, 0, 1);
        if (count == 1)
        {
            line.MarkAllOptionsUsed();
            for (int32_t i = 0; i < mpManager->GetModeCount(); ++i)
            {
                const char* name = mpManager->GetModeName(i);
                if (name && SameNameNoCase(name, args[0]))
                {
                    mpManager->SetModeByIndex(i);
                    return;
                }
            }
            return;
        }
        if (line.HasFlag("list"))
        {
            for (int32_t i = 0; i < mpManager->GetModeCount(); ++i)
            {
                const char* name = mpManager->GetModeName(i);
                if (name && *name)
                    LineScript::PrintToConsoleOutput(mpParser, "  %s\n", name);
            }
            return;
        }
        const uint32_t id = mpManager->GetCurrentModeId();
        for (int32_t i = 0; i < mpManager->GetModeCount(); ++i)
        {
            const char* name = mpManager->GetModeName(i);
            // Without a current mode the id is 0, which a listed mode might also have, so the mode
            // itself is checked as well. Nameless modes fall through to the line that prints the
            // id.
            if (mpManager->GetModeId(i) == id && name && *name && mpManager->GetCurrentMode())
            {
                LineScript::PrintToConsoleOutput(mpParser, "Current mode: %s\n", name);
                return;
            }
        }
        LineScript::PrintToConsoleOutput(mpParser, "Current mode: 0x%08x\n", id);
    }
    const char* GetDescription(int32_t) override { return "Show app mode, Set new app mode, or list all modes [-list]"; }

private:
    AppModeManager* mpManager;
};

} // namespace

void SetCameraManagerFactory(CameraManagerFactory factory)
{
    gCameraManagerFactory = factory;
}

CameraManagerFactory GetCameraManagerFactory()
{
    return gCameraManagerFactory;
}

AppModeManager::AppModeManager() : tCounted(1) {}

AppModeManager::~AppModeManager()
{
    Shutdown();
    // Modes added to a manager that never started are still held.
    for (Entry& entry : mModes)
        entry.mpMode->Release();
}

void AppModeManager::RegisterHandler(bool add)
{
    OV::RegisterHandlerForIds(static_cast<Zo::Messaging::IHandler*>(this), kHandledIds,
                              sizeof(kHandledIds) / sizeof(kHandledIds[0]), add);
}

// Starts the manager once; a second call returns false until Shutdown has run. Modes added earlier
// are not initialized here but by InitializeModes, while AddMode initializes those that come
// later.
bool AppModeManager::Init()
{
    if (mbInitialized)
        return false;
    mbInitialized = true;
    if (CameraManagerFactory factory = GetCameraManagerFactory())
    {
        mpCameraManager = factory();
        if (mpCameraManager)
        {
            // This reference is given back in Shutdown.
            mpCameraManager->AddRef();
            mpCameraManager->Initialize("camera");
        }
    }
    if (CheatManager* cheats = GetCheatManager())
        cheats->RegisterCommand(kModeCommandName, new ModeCommand(this), false);
    RegisterHandler(true);
    return true;
}

bool AppModeManager::Shutdown()
{
    if (!mbInitialized)
        return false;
    mbInitialized = false;
    // Taken off first, so that no selection message can change the mode while the rest is torn
    // down.
    RegisterHandler(false);
    // Must come while the list is still filled, because leaving the mode looks it up by index.
    if (mCurrent >= 0)
        ExitCurrentMode();
    // The command holds a plain pointer to this manager, so it must not stay registered after it.
    if (CheatManager* cheats = GetCheatManager())
        cheats->UnregisterCommand(kModeCommandName);
    // All modes are shut down before the first is released, so a mode can still reach another one
    // during its shutdown.
    for (Entry& entry : mModes)
        entry.mpMode->Shutdown();
    std::vector<Entry> modes;
    // Emptied before the releases, so code run by a mode's destructor finds no entries instead of
    // released ones.
    modes.swap(mModes);
    for (Entry& entry : modes)
        entry.mpMode->Release();
    mCurrent = -1;
    if (mpCameraManager)
    {
        mpCameraManager->Shutdown();
        mpCameraManager->Release();
        mpCameraManager = nullptr;
    }
    mpViewer = nullptr;
    return true;
}

bool AppModeManager::InitializeModes()
{
    for (Entry& entry : mModes)
        entry.mpMode->Initialize();
    return true;
}

bool AppModeManager::PostInitializeModes()
{
    for (Entry& entry : mModes)
        entry.mpMode->PostInitialize(this);
    return true;
}

bool AppModeManager::ExitCurrentMode()
{
    if (mCurrent < 0 || size_t(mCurrent) >= mModes.size())
        return false;
    IAppMode* mode = mModes[size_t(mCurrent)].mpMode;
    const uint32_t id = mModes[size_t(mCurrent)].mId;
    mode->Exit();
    // New id 0 stands for no mode. The index is cleared only after both messages, so their
    // receivers still get the mode just left from GetCurrentMode.
    SendChange(kMsgModeChanging, 0, id);
    SendChange(kMsgModeChanged, 0, id);
    mCurrent = -1;
    return true;
}

// Ids and names are not checked for duplicates; searches find the entry added first. While
// Initialize runs, the mode is not in the list yet and cannot be selected.
void AppModeManager::AddMode(IAppMode* mode, uint32_t id, const char* name)
{
    if (!mode)
        return;
    if (mbInitialized)
        mode->Initialize();
    mode->AddRef();
    mModes.push_back({mode, id, name ? name : ""});
}

bool AppModeManager::RemoveMode(uint32_t id)
{
    auto it = std::find_if(mModes.begin(), mModes.end(), [id](const Entry& e) { return e.mId == id; });
    if (it == mModes.end())
        return false;
    const int32_t index = int32_t(it - mModes.begin());
    // The current index must keep naming the current mode: the mode being removed is left
    // first, and a removal before it moves the index down with the entries.
    if (index == mCurrent)
        ExitCurrentMode();
    else if (index < mCurrent)
        --mCurrent;
    // Saved before the entry is erased; the release comes last because it may delete the mode.
    IAppMode* mode = mModes[size_t(index)].mpMode;
    mode->Shutdown();
    mModes.erase(mModes.begin() + index);
    mode->Release();
    return true;
}

// True means that the id exists, even when that mode was already current and nothing changed.
bool AppModeManager::SetModeById(uint32_t id)
{
    for (size_t i = 0; i < mModes.size(); ++i)
    {
        if (mModes[i].mId == id)
        {
            ChangeMode(int32_t(i));
            return true;
        }
    }
    return false;
}

IAppMode* AppModeManager::GetCurrentMode()
{
    return GetMode(mCurrent);
}

IAppMode* AppModeManager::GetModeById(uint32_t id)
{
    for (Entry& entry : mModes)
    {
        if (entry.mId == id)
            return entry.mpMode;
    }
    return nullptr;
}

// Returns 0 for an index outside the list, which the change messages also use for no mode.
uint32_t AppModeManager::GetModeId(int32_t index)
{
    return index >= 0 && size_t(index) < mModes.size() ? mModes[size_t(index)].mId : 0;
}

uint32_t AppModeManager::GetCurrentModeId()
{
    return GetModeId(mCurrent);
}

int32_t AppModeManager::GetModeCount()
{
    return int32_t(mModes.size());
}

bool AppModeManager::SetModeByIndex(int32_t index)
{
    if (index < 0 || size_t(index) >= mModes.size())
        return false;
    ChangeMode(index);
    return true;
}

bool AppModeManager::SetModeByName(const char* name)
{
    if (!name)
        return false;
    for (size_t i = 0; i < mModes.size(); ++i)
    {
        // Modes added without a name cannot be selected by name, not even with an empty text.
        if (!mModes[i].mName.empty() && SameNameNoCase(mModes[i].mName.c_str(), name))
            return SetModeByIndex(int32_t(i));
    }
    return false;
}

IAppMode* AppModeManager::GetMode(int32_t index)
{
    return index >= 0 && size_t(index) < mModes.size() ? mModes[size_t(index)].mpMode : nullptr;
}

// The text belongs to the list entry, so adding or removing modes can invalidate it.
const char* AppModeManager::GetModeName(int32_t index)
{
    return index >= 0 && size_t(index) < mModes.size() ? mModes[size_t(index)].mName.c_str() : nullptr;
}

void AppModeManager::PushObject(void* object)
{
    mObjectStack.push_back(object);
}

// Searches from the top, so only the latest push of the object goes: A, B, A becomes A, B. The
// base of a reverse iterator lies one element after it, hence the step before the conversion.
void AppModeManager::RemoveObject(void* object)
{
    auto it = std::find(mObjectStack.rbegin(), mObjectStack.rend(), object);
    if (it != mObjectStack.rend())
        mObjectStack.erase(std::next(it).base());
}

void* AppModeManager::GetTopObject()
{
    return mObjectStack.empty() ? nullptr : mObjectStack.back();
}

void AppModeManager::AddListEntry(ICharacterInput* object)
{
    mObjectList.push_back(object);
}

void AppModeManager::RemoveListEntry(ICharacterInput* object)
{
    auto it = std::find(mObjectList.rbegin(), mObjectList.rend(), object);
    if (it != mObjectList.rend())
        mObjectList.erase(std::next(it).base());
}

int32_t AppModeManager::GetListCount()
{
    return int32_t(mObjectList.size());
}

// Valid only until the list changes; the length comes from GetListCount.
ICharacterInput* const* AppModeManager::GetListData()
{
    return mObjectList.data();
}

// Offers the character to every listener, even after one has used it, and returns whether at least
// one did.
bool AppModeManager::DispatchCharacter(uint32_t character)
{
    // A copy: a listener may leave the list while it is served.
    const std::vector<ICharacterInput*> listeners = mObjectList;
    bool used = false;
    for (ICharacterInput* listener : listeners)
        if (std::find(mObjectList.begin(), mObjectList.end(), listener) != mObjectList.end() && listener)
            used = listener->OnChar(character) || used;
    return used;
}

bool AppModeManager::DispatchTextInput(uint32_t character)
{
    // A text input target takes the character alone; the listeners do not see it, even if the
    // target leaves it unused.
    if (mpTextInputTarget)
        return mpTextInputTarget->OnChar(character);
    return DispatchCharacter(character);
}

void AppModeManager::PushInputHandler(IModeInputHandler* handler)
{
    if (handler)
        mInputHandlers.push_back(handler);
}

bool AppModeManager::RemoveInputHandler(IModeInputHandler* handler)
{
    auto it = std::find(mInputHandlers.rbegin(), mInputHandlers.rend(), handler);
    if (it == mInputHandlers.rend())
        return false;
    mInputHandlers.erase(std::next(it).base());
    return true;
}

IModeInputHandler* AppModeManager::GetInputHandler(int32_t index) const
{
    return index >= 0 && size_t(index) < mInputHandlers.size() ? mInputHandlers[size_t(index)] : nullptr;
}

// This is the current mode itself, if it implements the handler interface, and not an entry of the
// pushed handlers. Null without a current mode.
IModeInputHandler* AppModeManager::GetCurrentInputHandler()
{
    return dynamic_cast<IModeInputHandler*>(GetCurrentMode());
}

void AppModeManager::SetViewer(IViewer* viewer)
{
    mpViewer = viewer;
    if (mpCameraManager)
        mpCameraManager->SetViewer(viewer);
}

void AppModeManager::SendChange(uint32_t messageId, uint32_t newId, uint32_t previousId)
{
    Zo::Messaging::MessageServer* server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(messageId);
    // Holds the message for the whole call, so it can be released here whatever the receivers do
    // with their own references.
    message->AddRef();
    message->SetUInt32(0, newId);
    message->SetUInt32(1, previousId);
    server->Send(messageId, message);
    message->Release();
}

// Expects an index inside the list; its callers check that. Going from id 5 to id 7, both messages
// carry 7 and 5; the first selection reports 0 as the previous id.
void AppModeManager::ChangeMode(int32_t index)
{
    // Selecting the current mode again neither restarts it nor sends messages.
    if (index == mCurrent)
        return;
    uint32_t previousId = 0;
    if (mCurrent >= 0 && size_t(mCurrent) < mModes.size())
    {
        mModes[size_t(mCurrent)].mpMode->Exit();
        previousId = mModes[size_t(mCurrent)].mId;
    }
    // Switched before the first message, so its receivers already get the new mode from
    // GetCurrentMode although it has not been entered yet.
    mCurrent = index;
    const uint32_t newId = mModes[size_t(index)].mId;
    SendChange(kMsgModeChanging, newId, previousId);
    // A mode that fails to enter is still the current one.
    mModes[size_t(index)].mpMode->Enter();
    SendChange(kMsgModeChanged, newId, previousId);
}

// Returns true for each of the three ids, even when the message has another type or names no
// existing mode; the current mode then stays.
bool AppModeManager::HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message)
{
    auto* basic = dynamic_cast<OV::MessageBasicRC*>(message);
    switch (messageId)
    {
    case kMsgModeSelectIndex:
        if (basic)
            SetModeByIndex(int32_t(basic->GetUInt64(0)));
        return true;
    case kMsgModeSelectId:
        if (uint32_t mode = 0; nModeSelectMessage::Read(message, mode))
            SetModeById(mode);
        return true;
    case kMsgStateMode:
        // An absent or empty name is ignored.
        if (const char* name = basic ? basic->GetStringParam(0) : nullptr; name && *name)
            SetModeByName(name);
        return true;
    default: return false;
    }
}
