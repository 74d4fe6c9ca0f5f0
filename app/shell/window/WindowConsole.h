#pragma once
// The developer console of the main window: the key left of 1 (` and ~, VK_OEM_3) opens and
// closes it; while it is open the window's keys and characters are its own (the modes and
// the UI do not see them): characters make the line, Backspace takes the last one back,
// Enter runs the line through the shell's console and starts a new one, Escape closes it.
// Each line run is logged ("console: <line>"). It also gives the console the "input" command,
// which logs the pointer in the main window's client co-ordinates and the mouse buttons down,
// and what the input trigger manager gives the game where that differs.
//
// Where the UI's debug console listens to the cheat manager, the key shows and hides that one
// instead (console channel 1): the key, its character and its release stop here, the UI's
// console takes the focus, and its input line takes the typed keys before the modes and shows
// the lines and their answers, so this console leaves every other key to the UI.

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <string>

class cWindowConsole final : public Zo::Messaging::IHandler
{
public:
    cWindowConsole() = default;
    ~cWindowConsole() override;
    cWindowConsole(const cWindowConsole&) = delete;
    cWindowConsole& operator=(const cWindowConsole&) = delete;

    // Takes the main window's messages from the server and registers "input" with the shell's
    // console (when there is one); Detach undoes both.
    void Attach(Zo::Messaging::MessageServer* server);
    void Detach();
    bool HandleMessage(uint32_t messageId, Zo::Messaging::IMessageRC* message) override;
    bool IsOpen() const { return mOpen; }
    const std::u16string& GetLine() const { return mLine; }

private:
    static bool InputCommand(const char* arguments, void* context);
    // Whether the window message is the console's.
    bool Take(uint32_t message, uintptr_t wParam);

    Zo::Messaging::MessageServer* mServer = nullptr;
    bool mRegistered = false;
    bool mOpen = false;
    bool mSwallowCharacter = false; // the character of the key that opened or closed it
    bool mSwallowRelease = false;   // the release of the key that showed or hid the UI's console
    std::u16string mLine;
};
