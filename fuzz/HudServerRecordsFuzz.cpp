// Fuzz target of the game server's records on the HUD: crystal events of any bytes queued for
// the crystal slots (loaded or not, with or without a local player) and status records of any
// bytes shown on the stats panel. No slot outside the grid may change or reach the movie, the
// queue empties only once the grid is loaded with a player, the panel shows each value in
// decimal, and the kit sees no misuse.
#include "ui/flash/UIState.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/hud/Catalysts.h"
#include "ui/flash/hud/LobbyPanels.h"
#include "ui/flash/hud/tests/support/HudMatchFakes.h"

#include "compat/flashkit/MovieStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Abort(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// The slot numbers every "setSlotContents" call of the log names are inside the grid.
void CheckSlotCalls(const FlashKit::cMovieStore& kit)
{
    for (const FlashKit::cLogEntry& entry : kit.Log())
        if (entry.mName == "setSlotContents")
        {
            if (entry.mArguments.empty())
                Abort("setSlotContents without a slot");
            const double slot = entry.mArguments[0].mNumber;
            if (!(slot >= 0.0 && slot <= 8.0))
                Abort("a slot outside the grid reached the movie");
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 4096)
        return 0;
    const uint8_t flags = data[0];
    ++data, --size;
    FlashKit::cMovieStore kit;
    FlashKit::cMovieFixture movie;
    movie.mFile = cCatalysts::kMovieFile;
    movie.mCompletion = (flags & 1) ? FlashKit::eLoadCompletion::kNextAdvance : FlashKit::eLoadCompletion::kAtOnce;
    kit.RegisterMovie(movie);
    {
        cFlashUI ui;
        if (!ui.Init(kit))
            Abort("no Flash UI");
        cUIState state;
        cScriptedHudMatch match;
        match.mHasLocal = (flags & 2) == 0;
        match.mCrystalAssets = {{0, 1.0}, {0x01010101u, 2.0}, {0xFFFFFFFFu, 3.0}};
        auto* grid = new cCatalysts(ui, state, &match);
        grid->Load(159);
        // The bytes as crystal events, a frame after every few.
        size_t offset = 0;
        while (offset + cCrystalEvent::kSize <= size / 2)
        {
            cUICrystalMove move;
            std::memcpy(move.mBytes, data + offset, cCrystalEvent::kSize);
            state.mCrystalMoves.push_back(move);
            offset += cCrystalEvent::kSize;
            const bool before[9] = {grid->IsSlotFilled(0), grid->IsSlotFilled(1), grid->IsSlotFilled(2),
                                    grid->IsSlotFilled(3), grid->IsSlotFilled(4), grid->IsSlotFilled(5),
                                    grid->IsSlotFilled(6), grid->IsSlotFilled(7), grid->IsSlotFilled(8)};
            const size_t queued = state.mCrystalMoves.size();
            if (data[offset - 1] & 1)
                kit.Advance();
            grid->Update();
            const bool ran = grid->IsLoaded() && match.mHasLocal;
            if (!ran && state.mCrystalMoves.size() != queued)
                Abort("the queue moved while the grid could not take it");
            if (ran && !state.mCrystalMoves.empty())
                Abort("the queue stayed after a frame that took it");
            for (int32_t slot = 0; slot < 9 && !ran; ++slot)
                if (grid->IsSlotFilled(slot) != before[slot])
                    Abort("a slot changed while the grid could not take events");
            CheckSlotCalls(kit);
            kit.ClearLog();
        }
        grid->Unload();
        delete grid;
        // The rest as status records on the stats panel.
        cFakePanelLayouts layouts;
        for (uint32_t id : cStatsPanel::kTexts)
            layouts.Window(id);
        auto* panel = new cStatsPanel(&layouts);
        panel->AddRefPanel();
        if ((flags & 4) == 0)
            panel->Open(nullptr);
        for (size_t at = size / 2; at + 7 <= size; at += 7)
        {
            const cUIStatusRecord record = cUIStatusRecord::FromBytes(data + at);
            panel->ShowStats(record);
            if (!panel->HasLayout())
                continue;
            for (int i = 0; i < 3; ++i)
            {
                const uint32_t value = uint32_t(data[at + 1 + 2 * i]) | uint32_t(data[at + 2 + 2 * i]) << 8;
                const std::string expected = std::to_string(value);
                const std::u16string caption = layouts.Window(cStatsPanel::kTexts[i]).mCaption;
                if (caption != std::u16string(expected.begin(), expected.end()))
                    Abort("a status value was not shown in decimal");
            }
        }
        panel->Close();
        panel->ReleasePanel();
    }
    for (const std::string& misuse : kit.Misuses())
        std::fprintf(stderr, "misuse of the Flash kit: %s\n", misuse.c_str());
    if (!kit.Misuses().empty())
        Abort("the HUD misused the kit");
    return 0;
}
