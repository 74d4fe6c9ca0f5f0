#pragma once
// The UI root's console commands: "toggleCaptureUI" (flips the capture-UI option and says
// which way it went), "showPause" (whether the pause message shows the pause layout) and
// "colorLocalized" (marks localized text in colour), all three registered with the cheat
// manager by the root and removed at its shutdown.

#include "app/script/linescript/Command.h"

#include <cstdint>

class MainWin;

namespace UIRootCommands {

inline constexpr uint32_t kOptionCaptureUI = 0x0631621A;
inline constexpr const char* kToggleCaptureUI = "toggleCaptureUI";
inline constexpr const char* kShowPause = "showPause";
inline constexpr const char* kColorLocalized = "colorLocalized";

// Reads the capture-UI option, stores its negation and answers the line the command prints.
// Without a configuration manager nothing changes and the answer is null.
const char* ToggleCaptureUI();

class cToggleCaptureUI final : public LineScript::Command
{
public:
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;
};

// "<bool>" into a flag; colorLocalized also hands the flag to the root.
class cBoolCommand final : public LineScript::Command
{
public:
    cBoolCommand(const char* description, const char* help, bool* flag, MainWin* root)
        : mpDescription(description), mpHelp(help), mpFlag(flag), mpRoot(root)
    {
    }
    void ParseLine(LineScript::Line& line) override;
    const char* GetDescription(int32_t mode) override;

private:
    const char* mpDescription;
    const char* mpHelp;
    bool* mpFlag;
    MainWin* mpRoot;
};

} // namespace UIRootCommands
