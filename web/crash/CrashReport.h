#pragma once
// The pieces of a crash report. Everything here is safe inside a signal handler: no allocation,
// no stdio, no locks; memory is read through process_vm_readv so that unreadable bytes are
// reported instead of faulting.

#include <cstddef>
#include <cstdint>

class cReportWriter;
class cSafeText;

struct sCrashModule
{
    uint64_t mBase = 0;
    uint64_t mSize = 0;  // from the module's base to the end of its last loaded segment
    uint64_t mEntry = 0;
    char mPath[256] = {};
};

struct sCrashTime
{
    int mYear = 0, mMonth = 0, mDay = 0, mHour = 0, mMinute = 0, mSecond = 0;
};

inline constexpr size_t kMaxReportedModules = 256;

// Copies what can be read of [address, address + length) into buffer; readable[i] tells which
// bytes were read. Returns the number of bytes read.
size_t ReadProcessBytes(uint64_t address, uint8_t* buffer, bool* readable, size_t length);

// Rows of 16 bytes from start rounded down to 16 up to start + length, the marked byte between
// "<" and ">", unreadable bytes "??", positions outside the range blank.
void WriteMemoryDump(cReportWriter& writer, uint64_t start, uint64_t length, uint64_t marked,
                     const char* label);

// The exception type of a signal: its name from the signal number and code, with the access
// kind and address for an access violation. A signal that a process sent (code <= 0: kill,
// sigqueue, tgkill) is no fault: its name and the sender ("SIGSEGV sent by process 4242 (user
// 1000)", "... sent by the process itself"); the address means nothing then. The program's own
// abort() stays "ABORT".
void ExceptionTypeText(cSafeText& out, int signalNumber, int code, uint64_t address, bool writing,
                       bool stackOverflow, int64_t senderPid = 0, uint64_t senderUid = 0, bool fromSelf = false);

// Removes the oldest (by modification time, then name) of the folder's regular files whose names
// start with prefix and end with suffix until at most keep are left; other files stay. Safe
// inside a signal handler (raw directory reads, no allocation). Returns how many it removed.
size_t PruneCrashFiles(const char* folder, const char* prefix, const char* suffix, size_t keep);

// "<folder><name> <host> MM-DD-YY HH.MM.SS <kind><extension>"; the kind is "exception" for
// reports and "minidump" for the core file.
void MakeReportFileName(cSafeText& out, const char* folder, const char* reportName, const char* host,
                        const sCrashTime& time, const char* extension, const char* kind = "exception");

// The calendar time of seconds since 1 January 1970 (already shifted to local time).
sCrashTime CrashTimeFromSeconds(int64_t seconds);

// Copies the folder (at most 255 characters) and appends "/" unless it ends in "/", "\" or ":".
void NormaliseReportFolder(const char* folder, char* out, size_t capacity);

// "0x<address> "<path>":0x<section>:0x<offset>" naming the ELF section that holds the address,
// or "0x<address> <unknown module>".
void FormatCodeAddress(cSafeText& out, uint64_t address, const sCrashModule* modules, size_t count);

// One line per module, at most 256 after a limit message.
void WriteModules(cReportWriter& writer, const sCrashModule* modules, size_t count);

// A 32-byte dump for each register whose value is above 15.
void WriteRegisterMemory(cReportWriter& writer, const char* const* names, const uint64_t* values,
                         size_t count);
