#pragma once
// The Flash kit's console log: every message goes to standard output; script messages are
// yellow (trace) or bright white, general messages bright cyan, and runs of one identical
// script error or warning line fold into that line with a repeat count, " (x3)", rewritten
// in place on a terminal. Without a terminal (output redirected) the count is written once,
// when the run ends: at the next different line, before any other message ends the line, or
// at destruction. A message is cut to 2,046 characters. Main thread only.

#include "compat/flashkit/KitLogState.h"

#include <cstdint>
#include <cstdio>
#include <string>

class cFlashLog final : public FlashKit::ILogState
{
public:
    static constexpr size_t kMaxMessage = 2046;
    static constexpr uint16_t kPlainAttribute = 0x07;

    // output: where the text goes when standard output is no console (standard output when
    // null).
    explicit cFlashLog(FILE* output = nullptr);
    ~cFlashLog();
    cFlashLog(const cFlashLog&) = delete;
    cFlashLog& operator=(const cFlashLog&) = delete;

    void LogMessageVarg(uint32_t type, const char* format, va_list arguments) override;
    bool HasConsole() const { return !mNoConsole; }

private:
    void Write(const std::string& text);
    void WriteRepeatSuffix();
    void ApplyAttribute();
    void PrintFolded(const std::string& text);
    void PrintOther(const std::string& text);

    std::string mLastLine;
    size_t mPending = 0;
    int32_t mRepeat = 0;
    size_t mSuffixWidth = 0;
    bool mAtLineStart = true;
    bool mNoConsole = true;
    void* mConsole = nullptr;
    uint16_t mWantedAttribute = kPlainAttribute;
    uint16_t mCurrentAttribute = kPlainAttribute;
    FILE* mpOutput;
};
