/*
 * Writes formatted records to a file stream that the reporter owns from construction to
 * destruction, opening it on the first report that has a formatter.
 */
#include "Core/AxlKernel/trace/LogReporterFile.h"

#include <cstring>
#include <new>

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"

namespace Zo::Trace {

LogReporterFile::LogReporterFile(const char* name, const char16_t* path) : LogReporter(name)
{
    mpStream = new (std::nothrow) Zo::IO::FileStream(path ? path : u""); // "ZoTrace/LogReporterFile"
}

LogReporterFile::~LogReporterFile()
{
    if (mpStream)
    {
        if (mpStream->IsOpen())
            mpStream->Close();
        delete mpStream;
    }
}

uint32_t LogReporterFile::GetOutputFlag() const
{
    return kOutputLog;
}

uint32_t LogReporterFile::Report(const ILogRecord* record)
{
    ILogFormatter* formatter = GetFormatter();
    if (!formatter || !mpStream)
        return 0;
    const char* text = formatter->Format(record);
    if (!mbOpened)
    {
        // Set before the attempt, so a failed open is not repeated for every message; the IsOpen
        // test below then skips the write.
        mbOpened = true;
        mpStream->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionCreateAlways, Zo::IO::kShareRead, 0);
    }
    // strlen leaves the terminating null out of the file.
    if (text && mpStream->IsOpen())
        mpStream->Write(text, uint32_t(std::strlen(text)));
    return 0;
}

} // namespace Zo::Trace
