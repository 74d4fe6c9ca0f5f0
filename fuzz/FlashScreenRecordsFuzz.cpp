// Fuzz target of the Flash screens' records: a lobby record, an arena results record and a
// cash-out record of any bytes and lengths are pushed into the screens, and the movie asks for
// what they hold (the results, every player's and roll's item, the squads). Short records are
// refused; nothing reads outside a record, crashes or misuses the kit.
#include "fuzz/FlashScreenBench.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    using FlashKit::cLoggedValue;
    cFuzzBytes bytes(data, size);
    const size_t lobbySize = bytes.Byte() % 16;
    const size_t resultsSize = size_t(bytes.Byte()) * 8;
    // Copies of exactly the records' bytes, so a read past them is caught.
    const std::vector<uint8_t> lobby = bytes.Block(lobbySize);
    const std::vector<uint8_t> results = bytes.Block(resultsSize < 1174 ? resultsSize : 1174);
    const std::vector<uint8_t> cashOut = bytes.Block(708);

    cFlashScreenBench bench;
    // The lobby state makes one lobby screen: this one takes the bench's place.
    cArenaLobbyUI::Destroy(bench.mLobby);
    bench.mLobby = nullptr;
    cArenaLobbyUI* screen = cArenaLobbyUI::Create(lobby.data(), lobby.size());
    for (int32_t position = -1; position <= 4; ++position)
        bench.mKit.CallFromMovie("ArenaLobby.AcceptMission", {cLoggedValue::Number(position)});
    cArenaLobbyUI::Destroy(screen);

    cArenaResultsUI::SetData(bench.mResults, results.data(), results.size());
    bench.mResults->SetVisible(true);
    bench.mKit.CallFromMovie("RequestArenaResults", {});
    bench.mKit.CallFromMovie("OnContinueClicked", {});

    cCashOutUI::SetData(bench.mCashOut, cashOut.data(), cashOut.size());
    for (int32_t player = -1; player <= 4; ++player)
        for (int32_t roll = -1; roll <= 4; ++roll)
            for (const char* name : {"CashOut.GetLootImageForPlayer", "CashOut.BuildLootTooltip", "CashOut.GetItemName",
                                     "CashOut.GetItemNameColor"})
                bench.mKit.CallFromMovie(name, {cLoggedValue::Number(player), cLoggedValue::Number(roll)});
    bench.Check();
    return 0;
}
