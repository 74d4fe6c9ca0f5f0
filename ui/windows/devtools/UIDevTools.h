#pragma once
// The program's developer tools behind IUIDevTools: the property editor (made hidden), the
// debug console (hidden, a console of the cheat manager beside the terminal console) and the
// movie record overlay. InstallUIDevTools hands them to the UI root.

#include "ui/windows/IUIDevTools.h"

namespace OV::UI {

class OVUIPropertyEditor;
class DebugConsole;
class cOVUIMovieRecordUI;

class cUIDevTools final : public IUIDevTools
{
public:
    static constexpr uint32_t kTextStoreBytes = 50000;

    void StartPropertyEditor() override;
    void StartDebugConsole() override;
    void StartMovieRecordUI() override;
    void StopPropertyEditor() override;
    void StopDebugConsole() override;
    void StopMovieRecordUI() override;
    bool NameMovie(std::u16string& name) override;

    OVUIPropertyEditor* GetPropertyEditor() const { return mpPropertyEditor; }
    DebugConsole* GetDebugConsole() const { return mpConsole; }
    cOVUIMovieRecordUI* GetMovieRecordUI() const { return mpMovieRecordUI; }

private:
    OVUIPropertyEditor* mpPropertyEditor = nullptr;
    DebugConsole* mpConsole = nullptr;
    cOVUIMovieRecordUI* mpMovieRecordUI = nullptr;
};

// Installs the program's tools for the UI root (once; they live as long as the program).
void InstallUIDevTools();

} // namespace OV::UI
