/*
 * Lets scripts open message boxes, have a function called when a box closes, and raise HUD blink
 * flags. Opening a box with a callback stores a heap record in a shared list and hands its address
 * to the UI as context. The UI's open and close notifications look the record up by that address,
 * and a context that is not in the list is ignored. The clock and the script call are both driven
 * from those notifications, not from the call that asked for the box. The blink functions only
 * write flags into the UI's block and keep no state here.
 */
#include "lua/bindings/UIManagerBindings.h"

#include "lua/LuaSystem.h"
#include "lua/LuaThread.h"

#include "app/kernel/NeighbourServices.h"
#include "client/IGameClient.h"
#include "gameplay/SimClock.h"
#include "simulator/core/GameSimulator.h"
#include "simulator/core/SimPlayer.h"
#include "ui/flash/IGameUI.h"
#include "ui/windows/IUILayouts.h"

extern "C" {
#include <lua.h>
}

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr size_t kNameSize = 80;

// The deferred callback of one message box.
struct cDeferredCallback
{
    // What the script asked for; mPausing tells whether the box really opened and paused. Release
    // looks at mPausing alone, so a box that has not yet reported its opening does not hold the
    // clock.
    uint8_t mPause = 0;
    uint32_t mThread = 0;
    char mNamespace[kNameSize] = {};
    char mFunction[kNameSize] = {};
    // The Lua system the thread belongs to (and its main state, to tell whether it still
    // exists), and whether this box paused the clock.
    cLuaSystem* mSystem = nullptr;
    lua_State* mSystemState = nullptr;
    bool mPausing = false;
};

// The records are held by pointer because their addresses serve as the UI's contexts: growing or
// erasing the vector moves the pointers, not the records.
std::vector<std::unique_ptr<cDeferredCallback>>& Records()
{
    static std::vector<std::unique_ptr<cDeferredCallback>> records;
    return records;
}

void SetClockPaused(bool paused)
{
    cGameSimulator* simulator = cGameSimulator::GetCurrent();
    if (Gameplay::cSimClock* clock = simulator ? simulator->GetClock() : nullptr)
        clock->SetPaused(paused);
}

class cMessageBoxCallbacks final : public IMessageBoxHandler
{
public:
    void OnMessageBoxOpened(void* context) override
    {
        cDeferredCallback* record = Find(context);
        if (!record || !record->mPause)
            return;
        record->mPausing = true;
        SetClockPaused(true);
    }

    void OnMessageBoxClosed(void* context) override
    {
        auto& records = Records();
        auto found = std::find_if(records.begin(), records.end(),
                                  [context](const auto& record) { return record.get() == context; });
        if (found == records.end())
            return;
        // The record leaves the list before its script runs, so a callback that opens another box
        // can change the vector without touching the record in use.
        const std::unique_ptr<cDeferredCallback> record = std::move(*found);
        records.erase(found);
        // With two pausing boxes open, closing the first leaves the other's mPausing set and the
        // clock stays stopped; closing the second releases it. A box that never paused does not
        // touch the clock.
        if (record->mPausing &&
            std::none_of(records.begin(), records.end(), [](const auto& other) { return other->mPausing; }))
            SetClockPaused(false);
        Call(*record);
    }

private:
    static cDeferredCallback* Find(void* context)
    {
        for (const auto& record : Records())
            if (record.get() == context)
                return record.get();
        return nullptr;
    }

    static void Call(const cDeferredCallback& record)
    {
        if (record.mThread == 0 || !record.mSystem || record.mNamespace[0] == 0 || record.mFunction[0] == 0)
            return;
        // The system is gone when its main state no longer maps to it.
        const cLuaThreadBase* owner = GetLuaThreadBase(record.mSystemState);
        // Until this comparison passes, mSystem is used as an address only; the thread lookup
        // through it has to come after.
        if (!owner || owner != static_cast<cLuaThreadBase*>(record.mSystem))
            return;
        // The thread is looked up by handle at closing time, since it may have ended while the box
        // was open.
        if (cLuaThread* thread = record.mSystem->FindThread(record.mThread))
            thread->CallFunction(record.mNamespace, record.mFunction, 0, nullptr, 0, nullptr, 0);
    }
};

cMessageBoxCallbacks gMessageBoxCallbacks;

void CopyName(char (&out)[kNameSize], const char* text)
{
    std::strncpy(out, text, kNameSize - 1);
    // strncpy writes no terminator when the text fills its limit: a name of 100 characters leaves
    // 79 copied and needs this zero.
    out[kNameSize - 1] = 0;
}

int MessageBox(lua_State* L)
{
    const int n = lua_gettop(L);
    if (n == 0)
        return 0;
    IUILayouts* layouts = gNeighbourServices.mUILayouts;
    if (!layouts)
        return 0;
    const uint32_t text = GetHandleFromArgument(L, 1);
    // A plain notice: with no handler and no context it makes no record, cannot pause the clock
    // and is not counted as open.
    if (n == 1)
    {
        layouts->ShowMessageBox(nullptr, nullptr, text, kMessageBoxStringTable);
        return 0;
    }
    auto record = std::make_unique<cDeferredCallback>();
    record->mPause = lua_toboolean(L, 2) ? 1 : 0;
    if (n >= 4)
    {
        if (lua_type(L, 3) == LUA_TSTRING && lua_type(L, 4) == LUA_TSTRING)
        {
            CopyName(record->mNamespace, lua_tostring(L, 3));
            CopyName(record->mFunction, lua_tostring(L, 4));
        }
        cLuaThreadBase* base = GetLuaThreadBase(L);
        record->mThread = n == 5 ? GetHandleFromArgument(L, 5) : (base ? base->GetHandle() : 0);
        if (base && base->GetSystem())
        {
            record->mSystem = base->GetSystem();
            record->mSystemState = record->mSystem->GetState();
        }
    }
    cDeferredCallback* context = record.get();
    // The record is listed before the box is shown, so an opening reported during the call already
    // finds it.
    Records().push_back(std::move(record));
    if (!layouts->ShowMessageBox(&gMessageBoxCallbacks, context, text, kMessageBoxStringTable))
    {
        // No box: no close will come for the record.
        auto& records = Records();
        records.erase(std::find_if(records.begin(), records.end(),
                                   [context](const auto& entry) { return entry.get() == context; }));
    }
    return 0;
}

cUIBlinkFlags* BlinkFlags()
{
    IGameUI* ui = gNeighbourServices.mGameUI;
    return ui ? ui->GetBlinkFlags() : nullptr;
}

template <uint8_t cUIBlinkFlags::*Flag> int Blink(lua_State*)
{
    if (cUIBlinkFlags* flags = BlinkFlags())
        flags->*Flag = 1;
    return 0;
}

const cSimPlayer* LocalPlayer()
{
    IGameClient* client = gNeighbourServices.mGameClient;
    return client ? client->GetLocalPlayer() : nullptr;
}

// N comes from the array itself. The sign is tested before the cast, as -1 would otherwise become
// a huge size_t.
template <size_t N> void SetSlot(uint8_t (&flags)[N], int32_t slot)
{
    if (slot >= 0 && size_t(slot) < N)
        flags[slot] = 1;
}

// Playing and stopping share this code and differ only in the array: a stop sets a 1 in its own
// array and does not clear the play flag.
template <uint8_t (cUIBlinkFlags::*Flags)[cUIBlinkFlags::kAbilitySlots]> int AbilityBlink(lua_State* L)
{
    const cSimPlayer* player = LocalPlayer();
    cUIBlinkFlags* flags = BlinkFlags();
    if (lua_gettop(L) != 1 || !player || !flags)
        return 0;
    const int32_t slot = LuaToInt32(L, 1);
    if (player->GetAbilitySlotState(slot))
        SetSlot(flags->*Flags, slot);
    return 0;
}

int PlayCreatureBlink(lua_State* L)
{
    cUIBlinkFlags* flags = BlinkFlags();
    if (lua_gettop(L) == 1 && LocalPlayer() && flags)
        SetSlot(flags->mCreatureBlink, LuaToInt32(L, 1));
    return 0;
}

const cLuaNamespaceEntry kEntries[] = {
    {"MessageBox", &MessageBox},
    {"PlayHealthBlink", &Blink<&cUIBlinkFlags::mHealthBlink>},
    {"PlayManaBlink", &Blink<&cUIBlinkFlags::mManaBlink>},
    {"PlayOverdriveBlink", &Blink<&cUIBlinkFlags::mOverdriveBlink>},
    {"PlayAbilityBlink", &AbilityBlink<&cUIBlinkFlags::mAbilityBlink>},
    {"StopAbilityBlink", &AbilityBlink<&cUIBlinkFlags::mAbilityBlinkStop>},
    {"PlayCreatureBlink", &PlayCreatureBlink},
};

} // namespace

// The count pointer may be null. The table has static storage, so the returned pointer stays
// valid.
const cLuaNamespaceEntry* UIManagerEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}

// A record is already gone while its own closing callback runs, so a count taken there leaves that
// box out.
size_t GetOpenMessageBoxRecordCount()
{
    return Records().size();
}
