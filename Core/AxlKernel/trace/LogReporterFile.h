#pragma once
// LogReporterFile: writes log-flagged messages to a file. The file is created (or emptied) on
// the first report of the run, not at construction; a file that cannot be opened makes the
// writes fail silently and is not retried.

#include <cstdint>

#include "Core/AxlKernel/trace/LogReporter.h"

namespace Zo::IO {
class FileStream;
}

namespace Zo::Trace {

class LogReporterFile : public LogReporter
{
public:
    LogReporterFile(const char* name, const char16_t* path);
    ~LogReporterFile() override;

    uint32_t Report(const ILogRecord* record) override;
    Zo::IO::FileStream* GetStream() const { return mpStream; }

protected:
    uint32_t GetOutputFlag() const override;

private:
    Zo::IO::FileStream* mpStream = nullptr;
    bool mbOpened = false;
};

} // namespace Zo::Trace
