#pragma once
// The developer console's layout command: lists the layouts it loaded, loads one by name into
// the generic layer (optionally adding a win proc of a class to one of its windows) and
// unloads one by name.

#include <map>
#include <string>

#include "app/script/linescript/Command.h"

namespace Zo::AxlWin {

class UILayout;

inline constexpr const char* kUILayoutCommandName = "uiLayout";

class UILayoutCommand final : public ::LineScript::Command
{
public:
    UILayoutCommand() = default;
    // Releases every holder at once.
    ~UILayoutCommand() override;

    void ParseLine(::LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

    size_t GetLoadedCount() const { return mLayouts.size(); }
    UILayout* FindLoaded(const std::string& name) const;

private:
    void Print(const char* format, const char* name = nullptr);
    void LoadLayout(const char* const* values, int32_t count);
    void UnloadLayout(const char* name);

    std::map<std::string, UILayout*> mLayouts;
};

// Makes the command and registers it with the cheat manager; the command, or null without one.
UILayoutCommand* CreateUILayoutCommand();

} // namespace Zo::AxlWin
