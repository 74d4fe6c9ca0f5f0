/*
 * Makes, holds and tears down the three developer tools for the UI root. Each start creates its
 * tool if there is none, takes a reference and initializes it; the matching stop shuts it down,
 * drops that reference and clears the pointer, so a stop without a start does nothing and a
 * stopped tool can be started afresh. A tool whose layout failed to load is kept as well, so a
 * second start leaves it as it is.
 */
#include "ui/windows/devtools/UIDevTools.h"

#include "ui/windows/devtools/DebugConsole.h"
#include "ui/windows/devtools/MovieRecordUI.h"
#include "ui/windows/devtools/PropertyEditor.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/script/console/CheatManager.h"

namespace OV::UI {

void cUIDevTools::StartPropertyEditor()
{
    if (mpPropertyEditor)
        return;
    mpPropertyEditor = new OVUIPropertyEditor;
    mpPropertyEditor->AddRef();
    mpPropertyEditor->Initialize();
    if (mpPropertyEditor->IsMade())
        AppLog("property editor: ready, hidden");
    else
        AppLog("property editor: its layout did not load; the next toggle tries again");
}

void cUIDevTools::StartDebugConsole()
{
    if (mpConsole)
        return;
    mpConsole = new DebugConsole;
    mpConsole->AddRef();
    mpConsole->Initialize();
    mpConsole->SetTextStoreSize(kTextStoreBytes);
    mpConsole->Show(false);
    // Without a cheat manager the console is still made, but it is registered with none.
    if (CheatManager* cheats = GetCheatManager())
        cheats->AddListener(mpConsole);
    if (mpConsole->GetPane())
        AppLog("debug console: ready, hidden");
    else
        AppLog("debug console: its layout did not load; output and commands go to the other consoles only");
}

void cUIDevTools::StartMovieRecordUI()
{
    if (mpMovieRecordUI)
        return;
    mpMovieRecordUI = new cOVUIMovieRecordUI;
    mpMovieRecordUI->AddRef();
    mpMovieRecordUI->Initialize();
    AppLog(mpMovieRecordUI->GetRoot() ? "movie record overlay: ready"
                                      : "movie record overlay: ready, without its layout (nothing shows)");
}

void cUIDevTools::StopPropertyEditor()
{
    if (!mpPropertyEditor)
        return;
    mpPropertyEditor->Shutdown();
    mpPropertyEditor->Release();
    mpPropertyEditor = nullptr;
}

void cUIDevTools::StopDebugConsole()
{
    if (!mpConsole)
        return;
    // Unregistered while the console is still whole, so no output is sent to it during or after
    // its shutdown.
    if (CheatManager* cheats = GetCheatManager())
        cheats->RemoveListener(mpConsole);
    mpConsole->Shutdown();
    mpConsole->Release();
    mpConsole = nullptr;
}

void cUIDevTools::StopMovieRecordUI()
{
    if (!mpMovieRecordUI)
        return;
    mpMovieRecordUI->Shutdown();
    mpMovieRecordUI->Release();
    mpMovieRecordUI = nullptr;
}

bool cUIDevTools::NameMovie(std::u16string& name)
{
    if (!mpMovieRecordUI)
        return false;
    // Refreshed first, so that the tokens stand at the moment of this call when the name is read.
    mpMovieRecordUI->UpdateDateTokens();
    name = mpMovieRecordUI->GetMovieName();
    return true;
}

void InstallUIDevTools()
{
    // Built on the first call; later calls hand over the same object.
    static cUIDevTools tools;
    SetUIDevTools(&tools);
}

} // namespace OV::UI
