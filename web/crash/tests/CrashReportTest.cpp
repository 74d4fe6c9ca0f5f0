/*
 * Checks the functions that produce the parts of a crash report one at a time, without crashing a
 * process. Functions that write through a report writer get a cRecordingWriter, whose collected
 * text is then compared with the exact expected output. The others fill a text buffer or work on a
 * scratch folder that the test creates and removes. Many expectations are exact to the blank, so a
 * change to a column or a line end in the report shows up here.
 */
#include "web/crash/CrashReport.h"
#include "web/crash/ReportWriter.h"
#include "web/crash/SafeText.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <vector>

namespace {

// Keeps what is written, as the text writer would put it in its file.
class cRecordingWriter : public cReportWriter
{
public:
    // The opening, closing and section calls do nothing, so mText holds just the body that the
    // function under test writes.
    const char* GetExtension() const override { return ".txt"; }
    bool Open(const char*) override { return true; }
    void Close() override {}
    void BeginReport(const char*) override {}
    void EndReport() override {}
    void BeginSection(const char*) override {}
    void EndSection(const char*) override {}
    void WriteText(const char* text, bool newline) override { mText += text; if (newline) mText += "\r\n"; }
    void WriteKeyValue(const char* key, const char* value) override { mText += std::string(key) + ": " + value + "\r\n"; }
    void WriteNewline() override { mText += "\r\n"; }
    void WriteRaw(const char* data, size_t length) override { mText.append(data, length); }
    // The position is the number of bytes collected so far, as it would be in a new file.
    int64_t Tell() const override { return static_cast<int64_t>(mText.size()); }
    std::string mText;
};

std::string Hex16(uint64_t value)
{
    // 16 digits and the terminator.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

TEST(CrashReport, MemoryDumpMarkerAcrossRowEnd)
{
    // Dump rows start at multiples of 16. The alignment makes the array exactly two full rows, so
    // no cell is blank.
    alignas(16) uint8_t bytes[32];
    // The first row holds 0 to 15, which have no printable form and show as dots; the second holds
    // "A" (16) to "P" (31).
    for (int i = 0; i < 32; ++i)
        bytes[i] = static_cast<uint8_t>(i < 16 ? i : 'A' + i - 16);
    uint64_t base = reinterpret_cast<uint64_t>(bytes);
    cRecordingWriter writer;
    // The marked byte is the last of its row. The marks take the place of the blanks around a
    // byte, so "<" stands before 0f, and ">" moves to the first blank of the next row.
    WriteMemoryDump(writer, base, 32, base + 15, nullptr);
    std::string expected = Hex16(base) + " | 00 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e<0f | ................ |\r\n" +
                           Hex16(base + 16) + " |>41 42 43 44 45 46 47 48 49 4a 4b 4c 4d 4e 4f 50 | ABCDEFGHIJKLMNOP |\r\n";
    EXPECT_EQ(writer.mText, expected);
}

TEST(CrashReport, MemoryDumpPartialRowsAndUnreadableBytes)
{
    // The page is mapped without any access, so the address belongs to this test alone and reading
    // it is bound to fail.
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(page, MAP_FAILED);
    uint64_t base = reinterpret_cast<uint64_t>(page);
    cRecordingWriter writer;
    // Four bytes from offset 4: the row still starts at base, with 4 cells of 3 blanks before the
    // bytes and 8 such cells after them. The text column is padded in the same way.
    WriteMemoryDump(writer, base + 4, 4, base + 4, "rax ");
    EXPECT_EQ(writer.mText, "rax " + Hex16(base) + " |            <??" ">?? ?? ??" + std::string(8 * 3, ' ') +
                                " |     ????         |\r\n");
    munmap(page, 4096);
}

TEST(CrashReport, RegisterMemoryFromSixteen)
{
    const char* const names[] = {"rax", "rbx"};
    // The two sides of the limit: 15 is taken for a plain number and gets no dump, 16 is treated
    // as an address.
    const uint64_t values[] = {15, 16};
    cRecordingWriter writer;
    WriteRegisterMemory(writer, names, values, 2);
    EXPECT_EQ(writer.mText.find("rax"), std::string::npos);
    EXPECT_EQ(writer.mText.rfind("rbx 0000000000000010 |<??" ">?? ?? ??", 0), 0u) << writer.mText;
    // Later rows carry 4 blanks in place of "rbx ", which keeps the columns aligned.
    EXPECT_NE(writer.mText.find("\r\n    0000000000000020 | ?? ??"), std::string::npos) << writer.mText;
}

TEST(CrashReport, ReportFolderSeparators)
{
    struct Case { std::string in, out; };
    // A missing separator is added and an existing one is not doubled. "C:" stays as it is, and an
    // empty folder stays empty, since a lone "/" would mean the root. Of 300 characters 255 are
    // kept before the separator.
    const Case cases[] = {
        {"/var/crash", "/var/crash/"}, {"/var/crash/", "/var/crash/"}, {"C:", "C:"},
        {"C:\\games\\", "C:\\games\\"}, {std::string(300, 'a'), std::string(255, 'a') + "/"}, {"", ""},
    };
    for (const Case& c : cases) {
        char out[260];
        NormaliseReportFolder(c.in.c_str(), out, sizeof out);
        EXPECT_EQ(out, c.out) << c.in;
    }
}

TEST(CrashReport, ModulesListedUpToTheLimit)
{
    // 300 modules are 44 more than the limit of 256, so the list has to end with number 255.
    std::vector<sCrashModule> modules(300);
    for (size_t i = 0; i < modules.size(); ++i) {
        modules[i].mBase = 0x10000 * (i + 1);
        modules[i].mSize = 0x1000;
        std::snprintf(modules[i].mPath, sizeof modules[i].mPath, "/lib/m%zu.so", i);
    }
    // A module without a path must still get its line, with "<unknown>" for both the name and the
    // path.
    modules[1].mPath[0] = 0;
    cRecordingWriter writer;
    WriteModules(writer, modules.data(), modules.size());
    const std::string message = "Module count exceeds our enumeration limit of 256. Only 256 will be displayed.\r\n";
    ASSERT_EQ(writer.mText.rfind(message, 0), 0u);
    // The quoted name is padded to 48 columns: "m0.so" with its quotes takes 7, "<unknown>" with
    // its quotes takes 11.
    std::string first = "base 0x0000000000010000 size 0x0000000000001000 entry 0x0000000000000000 \"m0.so\"" +
                        std::string(48 - 7, ' ') + " \"/lib/m0.so\"\r\n";
    EXPECT_EQ(writer.mText.substr(message.size(), first.size()), first);
    EXPECT_NE(writer.mText.find("\"<unknown>\"" + std::string(48 - 11, ' ') + " \"<unknown>\""), std::string::npos);
    EXPECT_NE(writer.mText.find("\"/lib/m255.so\"\r\n"), std::string::npos);
    EXPECT_EQ(writer.mText.find("m256.so"), std::string::npos);
}

TEST(CrashReport, ExceptionTypes)
{
    // writing and overflow describe a fault; pid, uid and self describe a sender, and self means
    // that the process sent the signal to itself.
    struct Case { int signal, code; uint64_t address; bool writing, overflow; int64_t pid; uint64_t uid; bool self; const char* text; };
    // The sender's rows also set fault values on purpose: with SI_USER, neither an address nor the
    // overflow flag may turn the text into a fault. SIGABRT from the process itself is an ordinary
    // ABORT, but from another process it names the sender.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, 0, true, false, 0, 0, false, "ACCESS_VIOLATION writing address 0x0000000000000000"},
        {SIGSEGV, SEGV_ACCERR, 0x1234, false, false, 0, 0, false, "ACCESS_VIOLATION reading address 0x0000000000001234"},
        {SIGSEGV, SEGV_MAPERR, 0x7ff000, true, true, 0, 0, false, "STACK_OVERFLOW"},
        {SIGFPE, FPE_INTDIV, 0, false, false, 0, 0, false, "INT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTDIV, 0, false, false, 0, 0, false, "FLT_DIVIDE_BY_ZERO"},
        {SIGFPE, FPE_FLTINV, 0, false, false, 0, 0, false, "FLT_INVALID_OPERATION"},
        {SIGILL, ILL_ILLOPC, 0, false, false, 0, 0, false, "ILLEGAL_INSTRUCTION"},
        {SIGTRAP, TRAP_BRKPT, 0, false, false, 0, 0, false, "BREAKPOINT"},
        {SIGBUS, BUS_ADRALN, 0, false, false, 0, 0, false, "DATATYPE_MISALIGNMENT"},
        {SIGBUS, BUS_ADRERR, 0, false, false, 0, 0, false, "IN_PAGE_ERROR"},
        {SIGABRT, SI_TKILL, 0, false, false, 77, 5, true, "ABORT"},
        {SIGFPE, 99, 0, false, false, 0, 0, false, "Unknown exception: signal 8 code 99"},
        // Sent by a process (kill -SEGV 77 by user 1000 puts 77 where a fault's address would be).
        {SIGSEGV, SI_USER, 77, false, false, 77, 1000, false, "SIGSEGV sent by process 77 (user 1000)"},
        {SIGSEGV, SI_USER, 0x7ff000, true, true, 4242, 0, false, "SIGSEGV sent by process 4242 (user 0)"},
        {SIGBUS, SI_QUEUE, 0, false, false, 9, 1, false, "SIGBUS sent by process 9 (user 1)"},
        {SIGFPE, SI_TKILL, 0, false, false, 12, 0, true, "SIGFPE sent by the process itself"},
        {SIGABRT, SI_USER, 0, false, false, 31, 1000, false, "SIGABRT sent by process 31 (user 1000)"},
        {SIGTRAP, SI_USER, 0, false, false, 5, 2, false, "SIGTRAP sent by process 5 (user 2)"},
    };
    for (const Case& c : cases) {
        cSafeText text;
        ExceptionTypeText(text, c.signal, c.code, c.address, c.writing, c.overflow, c.pid, c.uid, c.self);
        EXPECT_STREQ(text.Text(), c.text);
    }
}

TEST(CrashReport, PruningKeepsTheNewestOfOneKind)
{
    namespace fs = std::filesystem;
    const fs::path folder = Zo::Test::ProcessScratchDirectory() / "crashprune";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // Four reports a minute apart written out of name order, a core, another program's file
    // and a folder that looks like a report.
    const struct { const char* name; int64_t minute; } files[] = {
        {"Exception Report BOX 03-01-26 10.00.00 exception.txt", 3},
        {"Exception Report BOX 01-01-26 10.00.00 exception.txt", 1},
        {"Exception Report BOX 02-01-26 10.00.00 exception.txt", 0},
        {"Exception Report BOX 04-01-26 10.00.00 exception.txt", 2},
        {"Exception Report BOX 02-01-26 10.00.00 minidump.core", 0},
        {"notes exception.txt", 0},
    };
    for (const auto& f : files) {
        std::ofstream(folder / f.name) << "x";
        // The time is set after the stream has closed, so the write cannot change it. Minutes 3
        // and 2 belong to the reports of 03-01 and 04-01, which makes those two the newest.
        const timespec times[2] = {{1700000000 + f.minute * 60, 0}, {1700000000 + f.minute * 60, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, (folder / f.name).c_str(), times, 0), 0);
    }
    // Its name matches both prefix and suffix, yet as a folder it must be neither counted nor
    // removed.
    fs::create_directories(folder / "Exception Report BOX 00-01-26 10.00.00 exception.txt");
    // The folder is passed with its separator at the end.
    const std::string path = folder.string() + "/";
    // Four matching reports with two to keep: the ones with minutes 0 and 1 go, so the result is
    // 2.
    EXPECT_EQ(PruneCrashFiles(path.c_str(), "Exception Report ", " exception.txt", 2), 2u);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"Exception Report BOX 03-01-26 10.00.00 exception.txt",
                                           "Exception Report BOX 04-01-26 10.00.00 exception.txt",
                                           "Exception Report BOX 02-01-26 10.00.00 minidump.core",
                                           "Exception Report BOX 00-01-26 10.00.00 exception.txt", "notes exception.txt"}));
    // Nothing is left over the limit, so a second call removes nothing.
    EXPECT_EQ(PruneCrashFiles(path.c_str(), "Exception Report ", " exception.txt", 2), 0u);
    // The core is a kind of its own: it survived the first call and goes now because none are to
    // be kept.
    EXPECT_EQ(PruneCrashFiles(path.c_str(), "Exception Report ", " minidump.core", 0), 1u);
    // A folder that does not exist counts as having nothing to remove.
    EXPECT_EQ(PruneCrashFiles((path + "missing/").c_str(), "Exception Report ", " minidump.core", 0), 0u);
    fs::remove_all(folder);
}

TEST(CrashReport, ReportFileName)
{
    // 19 February 2011, 14:05:33 (date -u -d "2011-02-19 14:05:33" +%s).
    sCrashTime time = CrashTimeFromSeconds(1298124333);
    cSafeText name;
    MakeReportFileName(name, "/r/", "Exception Report", "BOX", time, ".txt");
    // The month comes first and the year has two digits. The time uses dots, and " exception" is
    // put before the extension.
    EXPECT_STREQ(name.Text(), "/r/Exception Report BOX 02-19-11 14.05.33 exception.txt");
    // The year 2000 is divisible by 400 and so has a 29 February, unlike 1900; midnight is the
    // first second of that day.
    sCrashTime leap = CrashTimeFromSeconds(951782400); // 29 February 2000, 00:00:00
    EXPECT_EQ(leap.mYear, 2000);
    EXPECT_EQ(leap.mMonth, 2);
    EXPECT_EQ(leap.mDay, 29);
}

TEST(CrashReport, CopyTextKeepsTheTerminator)
{
    // capacity counts the terminator: "Tarn" fits into 5, is cut to "Tar" by 4, and leaves an
    // empty string for 1. A null text gives an empty string.
    struct Case { const char* text; size_t capacity; const char* out; };
    const Case cases[] = {
        {"Tarn", 8, "Tarn"}, {"Tarn", 5, "Tarn"}, {"Tarn", 4, "Tar"}, {"Tarn", 1, ""}, {nullptr, 8, ""}, {"", 8, ""},
    };
    for (const Case& c : cases) {
        // Filled with a letter that no case contains, so a byte written too far can be seen.
        char out[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        CopyText(out, c.capacity, c.text);
        EXPECT_STREQ(out, c.out) << c.capacity;
        // With a capacity of 8 the whole array may be used and there is no byte behind it to look
        // at.
        if (c.capacity < sizeof out) {
            EXPECT_EQ(out[c.capacity], 'x') << "nothing written past the capacity";
        }
    }
}
