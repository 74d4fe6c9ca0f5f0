#pragma once
// cStringCommandGenerator: turns a text line into a command and its parameters, and back.
// A line is the command's name followed by its words: blanks and tabs separate words outside
// double quotes, and a quoted word loses its quotes. Words become string16 parameters 0, 1,
// 2, .... Built text quotes every part ("" for an empty one) except a part that begins with
// U+0001 and holds no tab, which is written as it is.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "app/kernel/ICommandListener.h"

#include <string>
#include <vector>

class cCommandParameterSet;

class cStringCommandGenerator : public Zo::tCounted<ICommandListener, int32_t>
{
public:
    static constexpr uint32_t kTypeId = 0x0B90251F;

    void* Cast(uint32_t typeId);

    bool Initialize() { return true; }
    void Shutdown() { mWords.clear(); }
    bool OnCommandRegistered(uint32_t, const char16_t*, const char16_t*) override { return true; }
    bool OnCommandUnregistered(uint32_t, const char16_t*, const char16_t*) override { return true; }

    // Runs the line through the command manager: the command's result, 2 when the line names
    // no command (or there is no command manager).
    int32_t Execute(const char16_t* text, cCommandParameterSet* output);
    // The command of the line and a new set (one reference) of its words; false when the line
    // is empty or its first word names no command.
    bool ParseText(const char16_t* text, uint32_t& id, cCommandParameterSet*& set);
    // The command's name and its parameters in id order, each quoted; false for an unknown id.
    bool BuildCommandText(uint32_t id, const cCommandParameterSet* set, std::u16string& text);
    // The parameters only, each quoted, separated by single blanks.
    bool BuildParametersText(const cCommandParameterSet* set, std::u16string& text);

    // The words of a line as ParseText cuts them.
    static uint32_t SplitWords(const char16_t* text, int32_t length, std::vector<std::u16string>& words);

private:
    ~cStringCommandGenerator() override = default;

    std::vector<std::u16string> mWords;
};
