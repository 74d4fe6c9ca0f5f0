// Fuzz target of the editor collection screen's movie callbacks: a sequence of calls, each
// naming one of its seven callbacks (or the load completion) with arguments of any kind and
// value read from the input, over a collection of nine creatures. No call may crash, misuse
// the kit, list the edited creature or leave the page outside the list; closing the screen
// leaves no reference and no callback behind.
#include "fuzz/FlashFuzzValues.h"

#include "app/kernel/NeighbourServices.h"
#include "app/shell/states/tests/support/FakeNeighbours.h"
#include "client/account/TarnAccountCatalogs.h"
#include "compat/flashkit/MovieStore.h"
#include "editor/mode/game/EditorCollectionUI.h"
#include "editor/mode/game/EditorScreenHooks.h"
#include "simulator/assets/Asset.h"
#include "ui/flash/FlashScreenServices.h"
#include "ui/flash/host/FlashUI.h"
#include "ui/flash/tests/support/ScreenFakes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Its second argument, 4, matches the catalog key that must never show up in the screen's list.
OV::cAsset gEdited("Edited.Creature", 4, 0x77, 0);

void Abort(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    cFakeNeighbours fakes;
    FlashKit::cMovieStore kit;
    FlashKit::cMovieFixture movie;
    movie.mFile = cTarnEditorCollectionUI::kMovieFile;
    kit.RegisterMovie(movie);
    cFlashUI ui;
    ui.Init(kit);
    cRecordingGameUIManager manager;
    manager.mpUI = &ui;
    // Both global tables are saved because they will refer to objects local to this call; they are
    // put back before returning, so the next input finds no dangling pointers.
    const cFlashScreenServices savedServices = gFlashScreenServices;
    gFlashScreenServices.mGameUI = &manager;
    const sEditorScreenHooks savedHooks = EditorScreenHooks();
    EditorScreenHooks() = {};
    EditorScreenHooks().mEditedCreatureAsset = [] { return &gEdited; };

    cFuzzBytes bytes(data, size);
    cTarnAccountCatalogs& catalogs = fakes.mClient.mCatalogs;
    for (uint32_t key = 1; key <= 9; ++key)
    {
        AccountCreature& entry = catalogs.FindCachedEntry(key);
        entry.mCreatureId = 100 + key;
        // Key 4 is owned whatever its byte says, so its absence from the list can't be put down to
        // not being owned. The byte is still consumed, which keeps two bytes per creature.
        entry.mOwned = (bytes.Byte() & 1) != 0 || key == 4;
        entry.mCreatureType = int32_t(key % 5);
        // Four possible sort keys over nine creatures guarantee ties, so the ordering always meets
        // equal keys.
        entry.mSortKey = int32_t(bytes.Byte() % 4);
        catalogs.mHeroList.push_back(key);
    }

    cTarnEditorCollectionUI* screen = cTarnEditorCollectionUI::Create();
    if (!screen)
        Abort("no screen");
    const std::string names[] = {
        cTarnEditorCollectionUI::kCallbackNames[0], cTarnEditorCollectionUI::kCallbackNames[1],
        cTarnEditorCollectionUI::kCallbackNames[2], cTarnEditorCollectionUI::kCallbackNames[3],
        cTarnEditorCollectionUI::kCallbackNames[4], cTarnEditorCollectionUI::kCallbackNames[5],
        cTarnEditorCollectionUI::kCallbackNames[6],
        std::string(cTarnEditorCollectionUI::kMovieName) + ".OnLoadComplete",
    };
    for (int32_t call = 0; call < 48 && !bytes.Empty(); ++call)
    {
        const uint8_t choice = bytes.Byte();
        // 0xFF is taken out before the modulo, which would otherwise turn it into 7, the load
        // completion. It clears the busy state instead and skips the checks below, as no callback
        // ran.
        if (choice == 0xFF)
        {
            cTarnEditorCollectionUI::ClearBusy(screen);
            continue;
        }
        std::vector<FlashKit::cLoggedValue> arguments;
        // Each call gets zero to two arguments, whatever number the callback expects.
        for (uint8_t n = bytes.Byte() % 3; n > 0; --n)
            arguments.push_back(FuzzValue(bytes, 2));
        kit.CallFromMovie(names[choice % 8], arguments);
        const std::vector<uint32_t>& list = screen->GetCreatureList();
        if (std::find(list.begin(), list.end(), 4u) != list.end())
            Abort("the edited creature is listed");
        // A page holds six creatures, so its first index must lie inside the list: with eight
        // listed, page 1 starts at 6 and passes, while page 2 starts at 12 and aborts. An empty
        // list allows only page 0.
        if (screen->GetPage() < 0 || (!list.empty() && size_t(screen->GetPage()) * 6 >= list.size()) ||
            (list.empty() && screen->GetPage() != 0))
            Abort("the page left the list");
    }
    // The screen is closed before the kit's misuses are read, so that those made while closing
    // count as well.
    cTarnEditorCollectionUI::Close(screen);
    for (const std::string& misuse : kit.Misuses())
        std::fprintf(stderr, "misuse of the Flash kit: %s\n", misuse.c_str());
    // The abort waits until every misuse has been printed.
    if (!kit.Misuses().empty())
        std::abort();
    // One reference is expected to remain in the kit while the UI is still alive; a higher count
    // means the screen kept a movie value.
    if (kit.TotalReferences() != 1 || ui.CallbackCount() != 0 || !manager.mScreens.empty())
        Abort("left behind after the close");
    EditorScreenHooks() = savedHooks;
    gFlashScreenServices = savedServices;
    return 0;
}
