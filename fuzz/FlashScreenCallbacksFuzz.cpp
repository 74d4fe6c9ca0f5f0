// Fuzz target of the Flash screens' callbacks: a sequence of movie calls, each naming one of
// the screens' callbacks (load completes included) with a random argument array of any kinds,
// numbers of any value and texts of any bytes. No call may crash, misuse the kit or leave a
// reference behind when the screens go.
#include "fuzz/FlashScreenBench.h"

namespace {

const char* const kCallbacks[] = {
    "ArenaLobby.AcceptMission",         "RequestArenaResults",          "OnContinueClicked",
    "HarloChat.OnMessageEntered",       "HarloChat.OnTextChanged",      "HarloChat.ShowFriends",
    "HarloChat.ShowProfile",            "HarloChat.GetHUDOffset",       "HarloChat.GetChatSettings",
    "HarloChat.SaveChatSettings",       "CashOut.OnBackToSpaceshipClicked", "CashOut.GetLootImageForPlayer",
    "CashOut.BuildLootTooltip",         "CashOut.GetItemName",          "CashOut.GetItemNameColor",
    "HarloArenaLobby.OnLoadComplete",   "HarloArenaResults.OnLoadComplete", "HarloChat.OnLoadComplete",
    "HarloCashOut.OnLoadComplete",
};
constexpr size_t kCallbackCount = sizeof kCallbacks / sizeof kCallbacks[0];
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    cFlashScreenBench bench;
    cFuzzBytes bytes(data, size);
    for (int32_t call = 0; call < 24 && !bytes.Empty(); ++call)
    {
        bench.mResults->SetVisible(true);
        const char* name = kCallbacks[bytes.Byte() % kCallbackCount];
        std::vector<FlashKit::cLoggedValue> arguments;
        for (uint8_t n = bytes.Byte() % 6; n > 0; --n)
            arguments.push_back(FuzzValue(bytes, 2));
        bench.mKit.CallFromMovie(name, arguments);
        cChatUI::RefreshOnlineFriends(bench.mChat);
        cArenaLobbyUI::RefreshReadyMarks(bench.mLobby);
        bench.Check();
    }
    return 0;
}
