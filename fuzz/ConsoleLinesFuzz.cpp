// Fuzz target: console lines as typed or read from a cheat file. The input is the file's
// text; every line runs through the cheat manager with the built-in console commands, the
// property commands over a few declared properties, the mode command and the state command.
// Bad lines must come back as console errors, never as crashes. Commands that reach the
// file system (include, sinclude) are left out.
#include <cstdint>
#include <string_view>

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/script/console/PropertyConsoleCommands.h"
#include "app/kernel/PropertyManager.h"
#include "app/script/console/CheatFile.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Parser.h"
#include "app/script/modes/AppModeManager.h"
#include "app/script/states/AppStateManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    cPropertyManager properties;
    properties.DeclareProperty("scale", 0x7F01, 13);
    properties.DeclareProperty("count", 0x7F02, 9);
    properties.DeclareProperty("name", 0x7F03, 18);
    properties.DeclareProperty("flags", 0x7F04, 0x80000009);
    properties.DeclareGroup("Group", 0x500);
    properties.AddGroupMember(0x500, 0x7F01);
    SetPropertyManager(&properties);

    auto* cheats = new CheatManager;
    cheats->Init();
    cheats->GetParser()->RemoveCommand("include");
    cheats->GetParser()->RemoveCommand("sinclude");
    SetCheatManager(cheats);
    RegisterPropertyConsoleCommands(&properties, cheats);
    auto* modes = new AppModeManager;
    modes->Init();
    auto* states = new AppStateManager;
    states->Initialize(nullptr);
    states->GetParser()->ParseLine("state Main");
    states->GetParser()->ParseLine("end");

    RunCheatText(*cheats, std::string_view(reinterpret_cast<const char*>(data), size));
    for (int pass = 0; pass < 4; ++pass)
        cheats->Update(0.0f, 1.0f);

    states->Shutdown();
    states->Release();
    modes->Shutdown();
    modes->Release();
    UnregisterPropertyConsoleCommands(cheats);
    SetCheatManager(nullptr);
    cheats->Release();
    for (uint32_t id : {0x7F01u, 0x7F02u, 0x7F03u, 0x7F04u})
        AppPropertyList().RemoveProperty(id);
    SetPropertyManager(nullptr);
    return 0;
}
