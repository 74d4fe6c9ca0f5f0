#pragma once
// TerminalConsole: a console listener for a terminal. Console output goes to an output
// descriptor as it is; lines typed on an input descriptor are run through the cheat manager
// by Poll, which never blocks (the program calls it once a frame). After each line, and
// when it starts, a prompt "> " is shown when both the input and the output are terminals
// (lines piped in get none). "clear" clears a
// terminal screen. Typed lines longer than kMaxLineLength are refused whole. Poll returns
// -1 once the input has ended (end of file or an error); the console then stays silent.
//
// Reference counted, not atomically; created with no reference.

#include "app/script/console/ConsoleListener.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <string>

class CheatManager;

class TerminalConsole : public Zo::tCounted<ConsoleListener, int32_t>
{
public:
    static constexpr size_t kMaxLineLength = 2047;

    explicit TerminalConsole(int inputDescriptor = 0, int outputDescriptor = 1);

    void Write(const char* text) override;
    void Clear() override;
    void SetVisible(bool visible, int32_t channel) override;
    void ToggleVisible(int32_t channel) override;

    // Runs every complete line that can be read now; the number run, or -1 at the end of the
    // input.
    int32_t Poll(CheatManager& manager);
    // Shows the prompt (terminals only).
    void Prompt();

    bool IsVisible() const { return mbVisible; }
    bool IsInputClosed() const { return mbClosed; }
    // Whether the output is a terminal; tests may say so.
    void SetInteractive(bool interactive) { mbInteractive = interactive; }

protected:
    ~TerminalConsole() override = default;

private:
    void WriteAll(const char* data, size_t size);

    int mInput;
    int mOutput;
    bool mbInteractive;
    bool mbVisible = true;
    bool mbClosed = false;
    bool mbDiscarding = false; // the rest of an over-long line is being skipped
    std::string mPending;
};
