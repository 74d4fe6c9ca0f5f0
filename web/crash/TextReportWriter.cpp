/*
 * Writes the text report straight to a POSIX file descriptor, without a buffer of its own. Output
 * passes through WriteRaw, which drops it when no file is open. mDepth tracks nested sections, so
 * BeginSection and EndSection calls must be paired.
 */
#include "web/crash/ReportWriter.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

cTextReportWriter::~cTextReportWriter()
{
    Close();
}

bool cTextReportWriter::Open(const char* path)
{
    // A refused call leaves the open file and its depth untouched.
    if (mFile >= 0 || !path)
        return false;
    // The mode gives access to the file's owner alone, and O_CLOEXEC keeps the descriptor out of
    // programs started by exec.
    mFile = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    mDepth = 0;
    return mFile >= 0;
}

void cTextReportWriter::Close()
{
    if (mFile >= 0)
        ::close(mFile);
    mFile = -1;
}

void cTextReportWriter::BeginSection(const char* name)
{
    // Only an outermost section gets a header. A "Callstack entry" inside "Call stack" shows just
    // as the blank line that EndSection puts after it.
    if (mDepth++ == 0) {
        WriteRaw("[", 1);
        WriteRaw(name, std::strlen(name));
        WriteRaw("]\r\n", 3);
    }
}

void cTextReportWriter::EndSection(const char*)
{
    if (mDepth > 0)
        --mDepth;
    WriteNewline();
}

void cTextReportWriter::WriteText(const char* text, bool newline)
{
    WriteRaw(text, std::strlen(text));
    if (newline)
        WriteNewline();
}

void cTextReportWriter::WriteKeyValue(const char* key, const char* value)
{
    WriteRaw(key, std::strlen(key));
    WriteRaw(": ", 2);
    WriteRaw(value, std::strlen(value));
    WriteNewline();
}

void cTextReportWriter::WriteNewline()
{
    WriteRaw("\r\n", 2);
}

void cTextReportWriter::WriteRaw(const char* data, size_t length)
{
    if (mFile < 0 || !data)
        return;
    // write may take fewer bytes than offered, so the loop goes on with the rest; an error or a
    // zero result drops the remainder.
    while (length > 0) {
        ssize_t written = ::write(mFile, data, length);
        if (written <= 0)
            return;
        data += written;
        length -= static_cast<size_t>(written);
    }
}

int64_t cTextReportWriter::Tell() const
{
    return mFile < 0 ? 0 : static_cast<int64_t>(::lseek(mFile, 0, SEEK_CUR));
}
