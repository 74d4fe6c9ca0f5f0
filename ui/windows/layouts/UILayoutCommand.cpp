/*
 * Keeps a map from layout name to the UILayout made for it, and turns console lines into loads,
 * unloads and a listing. ParseLine picks the options out of the line and hands their values to
 * LoadLayout and UnloadLayout, which add and remove map entries. The map owns the holders: they
 * are made with new and deleted directly, without using their reference count.
 */
#include "ui/windows/layouts/UILayoutCommand.h"

#include <cstdio>
#include <string>

#include "Core/AxlKernel/script/LineScriptSupport.h"
#include "Core/AxlKernel/system/ClassFactoryRegistry.h"
#include "Core/AxlKernel/text/NumberText.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"
#include "app/script/linescript/Line.h"
#include "app/script/linescript/Parser.h"
#include "ui/controls/framework/WinObjects.h"
#include "ui/windows/layouts/UILayout.h"

namespace Zo::AxlWin {

namespace {

// A window or class id: hexadecimal, with or without "0x"; the low 32 bits count.
uint32_t ParseHex(const char* text) { return uint32_t(Zo::StdC::StrtoU64(text, nullptr, 16)); }

} // namespace

UILayoutCommand::~UILayoutCommand()
{
    // Deleting a holder unloads its layout through the manager; if the manager is already gone,
    // the holder just drops its own reference.
    for (auto& [name, holder] : mLayouts)
        delete holder;
}

const char* UILayoutCommand::GetDescription(int32_t mode)
{
    if (mode == ::LineScript::kHelpDescription)
        return "Manipulates UI layouts.";
    return "-load <layout_name:string>\n   Loads specified layout. Optional.\n-unload <layout_name:string>\n   Unloads "
           "specified layout. Optional.\n-textures [-onDisk]\n   Lists current UI textures, and total size.\n\nGiven no "
           "parameters, prints out the list of loaded layouts.\n";
}

UILayout* UILayoutCommand::FindLoaded(const std::string& name) const
{
    const auto it = mLayouts.find(name);
    return it == mLayouts.end() ? nullptr : it->second;
}

void UILayoutCommand::Print(const char* format, const char* name)
{
    ::LineScript::PrintToConsoleOutput(mpParser, format, name);
}

void UILayoutCommand::ParseLine(::LineScript::Line& line)
{
    // The first token is the command's own name.
    if (line.GetArgumentCount() <= 1)
    {
        Print("List of loaded UI layouts:\n");
        if (mLayouts.empty())
            Print("\tNone found.\n");
        for (auto& [name, holder] : mLayouts)
            ::LineScript::PrintToConsoleOutput(mpParser, "\t Layout @ %p\n", static_cast<void*>(holder));
        return;
    }
    // The values of -load are the layout name, then a window id and a class id. A line with both
    // options loads first, so the same name given to both ends up unloaded.
    int32_t count = 0;
    if (const char* const* values = line.GetOptionRange("load", &count, 1, 3))
        LoadLayout(values, count);
    if (const char* const* values = line.GetOptionRange("unload", &count, 1, 1))
        UnloadLayout(values[0]);
    if (line.HasOption("textures"))
    {
        line.GetOptionRange("textures", &count, 0, 1);
        line.HasFlag("onDisk");
    }
}

void UILayoutCommand::LoadLayout(const char* const* values, int32_t count)
{
    const std::string name = values[0];
    if (mLayouts.count(name))
    {
        Print("\tUI layout '%s' has already been loaded. \n", name.c_str());
        return;
    }
    auto* holder = new UILayout;
    // Each byte becomes one UTF-16 unit, which is exact for ASCII names; no multi-byte decoding
    // takes place.
    const std::u16string wide(name.begin(), name.end());
    if (!holder->LoadByName(wide.c_str(), kLayoutGroup, true, kLayerGeneric))
    {
        Print("\tUI layout '%s' failed to initialize. \n", name.c_str());
        delete holder;
        return;
    }
    // From here on the layout counts as loaded, even when the window or the class asked for below
    // is not found.
    mLayouts[name] = holder;
    // The win proc step needs both ids: with a name and a window id alone, count is 2 and the id
    // is ignored.
    if (count < 3)
        return;
    IWindow* window = holder->FindWindowByID(ParseHex(values[1]), true);
    ClassFactoryRegistry* registry = GetClassFactoryRegistry();
    if (!window || !registry)
        return;
    IClassObject* object = registry->CreateObjectById(ParseHex(values[2]), nullptr);
    if (!object)
        return;
    // This reference spans the interface query. The Release below lets the object go unless
    // something else has taken a reference.
    object->AddRef();
    // Only an object that is a win proc joins the window.
    if (auto* procedure = static_cast<IWinProc*>(object->AsInterface(kIID_IWinProc)))
        window->AddWinProc(procedure);
    object->Release();
}

void UILayoutCommand::UnloadLayout(const char* name)
{
    const auto it = mLayouts.find(name);
    if (it == mLayouts.end())
    {
        Print("\tUI layout '%s' not found. \n", name);
        return;
    }
    UILayout* holder = it->second;
    // The entry goes first, so FindLoaded cannot return a holder that is being torn down.
    mLayouts.erase(it);
    holder->Unload(true);
    delete holder;
}

UILayoutCommand* CreateUILayoutCommand()
{
    CheatManager* cheats = GetCheatManager();
    if (!cheats)
        return nullptr;
    auto* command = new UILayoutCommand;
    // Taken before registration, this reference goes with the returned pointer.
    command->AddRef();
    cheats->RegisterCommand(kUILayoutCommandName, command, false);
    return command;
}

} // namespace Zo::AxlWin
