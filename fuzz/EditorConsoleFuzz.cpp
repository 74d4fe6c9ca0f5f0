// Fuzz target: console lines into the editor mode's commands (the common five and the game's
// "paintEffect"). The input is console text, one line a command; the game's editor mode is
// registered with a mode manager and made active, so that every command body runs, with a
// small paint-effects table. Bad lines must come back as console errors, never as crashes.
#include <cstdint>
#include <string_view>

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"
#include "editor/mode/game/AppModeEditor.h"
#include "editor/mode/game/PaintEffectSource.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/CheatFile.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

class cFuzzEditorMode final : public cAppModeEditor
{
};

// Services that answer as absent neighbours do, so that the save and export paths run on.
class cFuzzSaveServices final : public IEditorSaveServices
{
};

bool ReadTable(std::vector<cPaintEffectEntry>& out)
{
    // "plain" and "ghost" (FNV-1 ids of the lower-cased names).
    out = {{"plain", 0x0DD5CF93u, 0x1000u, 0x2CA33BDBu}, {"ghost", 0xEFCD14BEu, 0x2000u, 0x27D238EEu}};
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    Zo::Messaging::MessageServer server;
    server.Init();
    Zo::Messaging::MessageServer* previous = Zo::Messaging::SetMessageServer(&server);
    SetMessageManager(&server);
    auto* cheats = new CheatManager;
    cheats->Init();
    cheats->GetParser()->RemoveCommand("include");
    cheats->GetParser()->RemoveCommand("sinclude");
    SetCheatManager(cheats);
    SetPaintEffectReader(&ReadTable);
    auto* modes = new AppModeManager;
    modes->Init();
    auto* mode = new cFuzzEditorMode;
    modes->AddMode(mode, 0x00DBDBA1u, "Editors");
    modes->PostInitializeModes();
    modes->SetModeById(0x00DBDBA1u);
    cFuzzSaveServices services;
    mode->SetSaveServices(&services);

    RunCheatText(*cheats, std::string_view(reinterpret_cast<const char*>(data), size));
    for (int pass = 0; pass < 4; ++pass)
        cheats->Update(0.0f, 1.0f);

    modes->Shutdown();
    modes->Release();
    SetCheatManager(nullptr);
    cheats->Release();
    SetPaintEffectReader(nullptr);
    AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
    SetMessageManager(nullptr);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
    return 0;
}
