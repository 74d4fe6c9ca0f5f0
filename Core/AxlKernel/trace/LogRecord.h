#pragma once
// Zo::Trace::LogRecord: one message, built on the stack by the log server for its reporters.

#include <cstdint>

#include "Core/AxlKernel/trace/ILogRecord.h"

namespace Zo::Trace {

class LogRecord final : public ILogRecord
{
public:
    LogRecord(uint32_t sequence, const TraceHelper* helper, const char* text, const char* levelName)
        : mSequence(sequence), mpHelper(helper), mpText(text), mpLevelName(levelName)
    {
    }

    uint32_t GetSequence() const override { return mSequence; }
    const char* GetLevelName() const override { return mpLevelName; }
    const char* GetText() const override { return mpText; }
    const TraceHelper* GetHelper() const override { return mpHelper; }

private:
    uint32_t mSequence;
    const TraceHelper* mpHelper;
    const char* mpText;
    const char* mpLevelName;
};

} // namespace Zo::Trace
