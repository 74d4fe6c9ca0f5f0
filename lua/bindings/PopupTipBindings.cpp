/*
 * Gives scripts functions that write popup tips into the shared registry, show text alerts through
 * the game UI and answer true or false from the client's feedback data. Each function looks up the
 * service it needs when it is called, so a missing UI, client or simulator means no alert or the
 * answer false and raises no error. The two feedback queries go through one helper that resets its
 * outputs first.
 */
#include "lua/bindings/PopupTipBindings.h"

#include "lua/LuaThreadBase.h"

#include "Core/AxlKernel/text/TextEncoding.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/NeighbourServices.h"
#include "lua/bindings/PopupTipRegistry.h"
#include "client/IGameClient.h"
#include "simulator/core/GameSimulator.h"
#include "ui/flash/IGameUI.h"

extern "C" {
#include <lua.h>
}

#include <iterator>
#include <string>

namespace {

constexpr int32_t kTextAlertKind = 0;
constexpr const char16_t* kUnknownText = u"Unknown Text String";

int RegisterPopupTip(lua_State* L)
{
    const char* name = lua_tolstring(L, 1, nullptr);
    if (!name)
        name = "";
    const uint32_t key = cPopupTipRegistry::KeyOf(name);
    cPopupTipRegistry& registry = GetPopupTipRegistry();
    const cLuaThreadBase* base = GetLuaThreadBase(L);
    // This test must come before FindOrInsert, which would create the entry and make every name
    // look registered.
    if (registry.Find(key) && !(base && base->mRedefinitionCounter > 0))
        return 0;
    cPopupTipEntry& entry = registry.FindOrInsert(key);
    // Only the record, name and key are written, so a redefined tip keeps the thread it already
    // runs on.
    ReadLuaTableIntoRecord(L, 2, &entry.mTip, OV::gPopupTipType);
    entry.mName = name;
    entry.mKey = key;
    return 0;
}

void ShowAlert(const std::u16string& text)
{
    if (IGameUI* ui = gNeighbourServices.mGameUI)
        ui->DisplayTextAlert(text, kTextAlertKind);
}

int DisplayText(lua_State* L)
{
    if (lua_type(L, 1) != LUA_TSTRING)
        return 0;
    size_t size = 0;
    const char* text = lua_tolstring(L, 1, &size);
    ShowAlert(ConvertToString16(text, int32_t(size)));
    return 0;
}

int DisplayTextGUID(lua_State* L)
{
    cLocalizedAssetString text;
    const char16_t* shown = nullptr;
    if (text.Set(GetHandleFromArgument(L, 2), GetHandleFromArgument(L, 1), kUnknownText))
        shown = text.GetText();
    ShowAlert(shown ? std::u16string(shown) : std::u16string(kUnknownText));
    return 0;
}

// Both outputs are reset first, so they hold defined values even when there is no client to ask.
bool FeedbackLearning(bool& learned, uint64_t& lastResist)
{
    IGameClient* client = gNeighbourServices.mGameClient;
    learned = false;
    lastResist = 0;
    return client && client->GetFeedbackLearning(learned, lastResist);
}

int HasPlayerLearnedToAttack(lua_State* L)
{
    bool learned;
    uint64_t lastResist;
    const bool known = FeedbackLearning(learned, lastResist);
    // A recorded resist time also counts, so the answer can be true while learned is still false.
    lua_pushboolean(L, known && (learned || lastResist != 0));
    return 1;
}

int HasPlayerBeenResisted(lua_State* L)
{
    bool learned;
    uint64_t lastResist;
    const cGameSimulator* simulator = cGameSimulator::GetCurrent();
    // A player never resisted (time 0) has not been resisted in the first 2000 ms either.
    const bool known = FeedbackLearning(learned, lastResist) && simulator && lastResist != 0;
    // With a resist at 5000 ms this holds up to 6999 ms and turns false at 7000.
    lua_pushboolean(L, known && simulator->GetTimeMs64() < lastResist + kResistedRecentlyMs);
    return 1;
}

const cLuaNamespaceEntry kEntries[] = {
    {"RegisterPopupTip", &RegisterPopupTip},
    {"DisplayText", &DisplayText},
    {"DisplayTextGUID", &DisplayTextGUID},
    {"HasPlayerLearnedToAttack", &HasPlayerLearnedToAttack},
    {"HasPlayerBeenResisted", &HasPlayerBeenResisted},
};

} // namespace

const cLuaNamespaceEntry* PopupTipEntries(uint32_t* count)
{
    if (count)
        *count = uint32_t(std::size(kEntries));
    return kEntries;
}
