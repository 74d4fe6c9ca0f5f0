// Fuzz target: console lines into the editor mode's five commands. The input is console text,
// one line a command; a test editor mode is registered with a mode manager and made active, so
// that every command body runs. Bad lines must come back as console errors, never as crashes.
#include <cstdint>
#include <string_view>

#include "editor/mode/AppModeEditorBase.h"
#include "editor/mode/IEditorSaveServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/CheatFile.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

namespace {

class cFuzzEditorMode final : public cAppModeEditorBase
{
};

// Services that answer as absent neighbours do, so that the save and export paths run on.
class cFuzzSaveServices final : public IEditorSaveServices
{
};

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
    AppPropertyList().SetBool(cAppModeEditorBase::kAppLimitsOff, false);
    SetMessageManager(nullptr);
    Zo::Messaging::SetMessageServer(previous);
    server.Shutdown();
    return 0;
}
