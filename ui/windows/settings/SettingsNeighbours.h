#pragma once
// What the settings screen asks of later parts of the program, through interfaces they
// install: the editor's settings-screen override and the editor's hint manager. An interface
// that is not installed is skipped.

#include <cstdint>

namespace OV::UI {

class ISettingsNeighbours
{
public:
    // True when the override opened a screen of its own for the context (the settings
    // screen then stays shut).
    virtual bool OverrideSettingsScreen(uint32_t context) = 0;
    // Closes the hint currently shown.
    virtual void CloseCurrentHint() = 0;

protected:
    ~ISettingsNeighbours() = default;
};

// The installed neighbours (null: none); Set returns the previous ones.
ISettingsNeighbours* SetSettingsNeighbours(ISettingsNeighbours* neighbours);
ISettingsNeighbours* GetSettingsNeighbours();

} // namespace OV::UI
