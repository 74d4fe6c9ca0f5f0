#pragma once
// A write-only stream whose text goes to the trace: every complete line (ended by "\n"; a
// "\r" before it is dropped) becomes one trace line of the group "LineScript" at the info level;
// Flush and the last Release send a pending partial line. Very long lines are cut into pieces
// of kMaxLineLength characters. Reference counted: created with no reference.

#include "Core/AxlKernel/io/WriteOnlyStream.h"

#include <string>

class cTraceOutputStream : public Zo::IO::WriteOnlyStream
{
public:
    static constexpr uint32_t kType = 0x0E7ACE01u;
    static constexpr size_t kMaxLineLength = 4096;

    // Receives each finished line instead of the trace (for tests).
    using LineSink = void (*)(const char* line, void* context);

    cTraceOutputStream() = default;

    uint32_t GetType() override { return kType; }
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    void SetLineSink(LineSink sink, void* context)
    {
        mpSink = sink;
        mpSinkContext = context;
    }

private:
    // Sends a pending partial line.
    ~cTraceOutputStream() override;
    void Emit();

    std::string mPending;
    LineSink mpSink = nullptr;
    void* mpSinkContext = nullptr;
};
