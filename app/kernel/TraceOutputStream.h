#pragma once
// A write-only stream whose text goes to the trace: every complete line (ended by "\n"; a
// "\r" before it is dropped) becomes one trace line of the group "LineScript" at the info level;
// Flush and the last Release send a pending partial line. Very long lines are cut into pieces
// of kMaxLineLength characters. Reference counted: created with no reference.

#include "Core/AxlKernel/io/IStream.h"

#include <atomic>
#include <string>

class cTraceOutputStream : public Zo::IO::IStream
{
public:
    static constexpr uint32_t kType = 0x0E7ACE01u;
    static constexpr size_t kMaxLineLength = 4096;

    // Receives each finished line instead of the trace (for tests).
    using LineSink = void (*)(const char* line, void* context);

    cTraceOutputStream() = default;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    uint32_t GetType() override { return kType; }
    int32_t GetAccessFlags() override { return 2; }
    int32_t GetState() override { return 0; }
    bool Close() override { return Flush(); }
    uint32_t GetSize() override { return 0; }
    bool SetSize(uint32_t) override { return false; }
    int32_t GetPosition(int32_t) override { return 0; }
    bool SetPosition(int32_t, int32_t) override { return false; }
    uint32_t GetAvailable() override { return 0; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    bool Flush() override;
    bool Write(const void* data, uint32_t size) override;

    void SetLineSink(LineSink sink, void* context)
    {
        mpSink = sink;
        mpSinkContext = context;
    }

private:
    ~cTraceOutputStream() override = default;
    void Emit();

    std::atomic<int32_t> mRefCount{0};
    std::string mPending;
    LineSink mpSink = nullptr;
    void* mpSinkContext = nullptr;
};
