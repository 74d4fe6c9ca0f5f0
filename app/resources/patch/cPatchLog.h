#pragma once
// cPatchLog: the log of the patch step, a log reporter named "PatchLog" that takes the
// trace lines of the group "Patching" and nothing else. Its file is opened on the first
// write (created when missing, never emptied) and gets, at its end, the line
// "\n### YYYY-MM-DD hh:mm:ss\n" with the local time at which the log was made, then the
// text; later writes only append.
//
// Install registers one with the log server, so that ZO_TRACE("Patching", ...) lines land in
// the file; Uninstall takes it out again. A log made on the stack is only written through
// Write and must never be registered (the server's last release deletes its reporters).

#include "Core/AxlKernel/trace/LogReporter.h"

#include <string>

namespace Zo::IO {
class FileStream;
}

class cPatchLog : public Zo::Trace::LogReporter
{
public:
    static constexpr const char* kName = "PatchLog";
    static constexpr const char* kChannel = "Patching";

    // Takes the time from the program's clock.
    explicit cPatchLog(const char16_t* path);
    ~cPatchLog() override;
    cPatchLog(const cPatchLog&) = delete;
    cPatchLog& operator=(const cPatchLog&) = delete;

    // A new log over path registered with the current log server (which holds it, replacing
    // an earlier "PatchLog"); null when there is no server.
    static cPatchLog* Install(const char16_t* path);
    // Takes the "PatchLog" reporter out of the current server; false when there is none.
    static bool Uninstall();

    // False when the file cannot be opened or the text not written.
    bool Write(const std::string& text);

    // A trace line of the channel, formatted, goes to Write.
    uint32_t Report(const Zo::Trace::ILogRecord* record) override;

protected:
    uint32_t GetOutputFlag() const override;

private:
    std::u16string mPath;
    std::string mHeader;
    Zo::IO::FileStream* mFile = nullptr;
};
