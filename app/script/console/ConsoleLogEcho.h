#pragma once
// A console listener that writes what the console shows into the program's log, a line at a
// time ("console> <line>"), while it is the manager's only listener: a program run without a
// terminal or a console window still keeps the answers of its commands, and once another
// console shows them the log is left alone.

#include "app/script/console/ConsoleListener.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <string>

class CheatManager;

class cConsoleLogEcho : public Zo::tCounted<ConsoleListener, int32_t>
{
public:
    explicit cConsoleLogEcho(const CheatManager* manager);

    void Write(const char* text) override;
    void Clear() override {}
    void SetVisible(bool, int32_t) override {}
    void ToggleVisible(int32_t) override {}

    // Writes a line begun but not ended.
    void Flush();

    // The longest line kept; the rest of a longer one goes out as further lines.
    static constexpr size_t kMaxLineLength = 2047;

private:
    const CheatManager* mpManager;
    std::string mLine;
};
