/*
 * Prepares the dated header and the channel filter up front, but touches the file only when the
 * first text arrives. A trace line comes in through Report, is turned into text by the formatter
 * set in the constructor and ends in Write, which can also be called directly. Install and
 * Uninstall change the server's set of reporters; from then on the reference count decides how
 * long a log lives, and its destructor closes the file.
 */
#include "app/resources/patch/cPatchLog.h"

#include "Core/AxlKernel/io/FileStream.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/trace/ILogFormatter.h"
#include "Core/AxlKernel/trace/IServer.h"
#include "Core/AxlKernel/trace/ITraceObject.h"
#include "Core/AxlKernel/trace/LogFilterGroupLevels.h"
#include "Core/AxlKernel/trace/LogFormatterSimple.h"
#include "Core/AxlKernel/trace/Trace.h"
#include "Core/AxlKernel/trace/TraceHelper.h"

#include <cstdio>
#include <cstring>
#include <ctime>

cPatchLog::cPatchLog(const char16_t* path) : LogReporter(kName), mPath(path != nullptr ? path : u"")
{
    const std::time_t seconds = std::time_t(Zo::Time::Clock().WallTimeMicroseconds() / 1'000'000);
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm_year counts from 1900 and tm_mon from 0, so 100 and 2 print as 2000-03. With a four-digit
    // year the line takes 25 of the 64 characters.
    char header[64];
    std::snprintf(header, sizeof(header), "\n### %d-%02d-%02d %02d:%02d:%02d\n", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    mHeader = header;

    // Only the channel's lines, at every level.
    auto* filter = new Zo::Trace::LogFilterGroupLevels(kName);
    filter->SetGroupLevel(nullptr, Zo::Trace::kLevelNone);
    filter->SetGroupLevel(kChannel, 0);
    SetFilter(filter);
    SetFormatter(new Zo::Trace::LogFormatterSimple(kName));
}

cPatchLog::~cPatchLog()
{
    if (mFile != nullptr) {
        mFile->Close();
        mFile->Release();
    }
}

cPatchLog* cPatchLog::Install(const char16_t* path)
{
    Zo::Trace::IServer* server = Zo::Trace::GetServer();
    if (server == nullptr)
        return nullptr;
    auto* log = new cPatchLog(path);
    // This reference spans AddReporter, so the pointer stays good whether the server takes the log
    // or not. After a refusal the Release below is the last one, and log must not be used again.
    log->AddRef();
    const bool added = server->AddReporter(log);
    log->Release(); // the server's reference keeps it
    if (!added)
        return nullptr;
    server->UpdateHelpers();
    return log;
}

bool cPatchLog::Uninstall()
{
    Zo::Trace::IServer* server = Zo::Trace::GetServer();
    Zo::Trace::ILogReporter* reporter = nullptr;
    if (server == nullptr || !server->GetReporter(kName, &reporter))
        return false;
    const bool removed = server->RemoveReporter(reporter);
    // GetReporter handed out a reference, so the reporter outlives its removal until this call. A
    // pointer kept from Install must not be used afterwards.
    reporter->Release();
    server->UpdateHelpers();
    return removed;
}

uint32_t cPatchLog::GetOutputFlag() const
{
    return Zo::Trace::kOutputLog;
}

uint32_t cPatchLog::Report(const Zo::Trace::ILogRecord* record)
{
    Zo::Trace::ILogFormatter* formatter = GetFormatter();
    const char* text = formatter != nullptr ? formatter->Format(record) : nullptr;
    if (text != nullptr)
        Write(std::string(text, std::strlen(text)));
    return 0;
}

bool cPatchLog::Write(const std::string& text)
{
    if (mFile == nullptr) {
        auto* file = new Zo::IO::FileStream(mPath.c_str());
        file->AddRef();
        if (!file->Open(Zo::IO::kAccessFlagWrite, Zo::IO::kDispositionOpenAlways) ||
            !file->SetPosition(0, Zo::IO::kPositionTypeEnd) ||
            !file->Write(mHeader.data(), uint32_t(mHeader.size()))) {
            file->Release();
            return false;
        }
        // Set only once the header is written: after a failed open mFile is still null, and the
        // next Write starts over.
        mFile = file;
    }
    // Empty text still opens the file and writes the header.
    return text.empty() || mFile->Write(text.data(), uint32_t(text.size()));
}
